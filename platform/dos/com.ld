/* SPDX-FileCopyrightText: 2026 The TIERFIX developers */
/* SPDX-License-Identifier: MIT */

/* A .COM image: one 64 KiB segment, loaded at offset 100h after the PSP. Linked as ELF;
   objcopy makes the flat image, from .text at 100h to the end of .data. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

STACK_SIZE = 0x1800;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.* .data.rel.ro .data.rel.ro.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  /* The text space lies between the program and the stack at the top of the segment. */
  __text_space_end = 0x10000 - STACK_SIZE;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }
}

ASSERT(SIZEOF(.init_array) == 0, "the DOS program runs no static constructors: make the object constant-initialised")
ASSERT(__bss_end + 0x1000 <= __text_space_end, "the DOS program leaves too little room for the text space")
