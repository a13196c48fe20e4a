# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""One adapter for each program the tests run: linux (the Linux program, also under qemu-user),
dos (TIERFIX.COM in DOSBox, DOSBox-X, FreeDOS), windows (tierfix.exe under wine) and page
(tierfix.html in the browser engines). Each says how the program is started, fed and read
back, and declares once the abilities (ABILITIES) that the case table's `needs` ask for."""
