# Cross-compiling the Linux program for 32-bit ARM with hardware floating point, Debian's
# armhf, the ABI of Raspberry Pi OS's 32-bit edition (Debian's g++-arm-linux-gnueabihf).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
