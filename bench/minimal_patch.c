// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

/* The floor for `tierfix ROVAKE00.GAM 5`: the least program that makes the same patch
 * durable with the same output, with no checks and no services around it, so that what
 * tierfix spends beyond this program is its own work. On musl it makes 11 system calls:
 * execve, arch_prctl, set_tid_address, open, pread, write, pwrite, pread, write, fsync, close
 * (and exit). Built static with -O2 by bench/bench.py:
 *
 *     minimal_patch ROVAKE00.GAM 5 > /dev/null
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static size_t integerItem(char *out, int value) {
  char digits[8];
  size_t n = 0, k = 0;
  unsigned magnitude = value < 0 ? (unsigned)-value : (unsigned)value;
  out[n++] = value < 0 ? '-' : ' ';
  do digits[k++] = (char)('0' + magnitude % 10); while ((magnitude /= 10) != 0);
  while (k > 0) out[n++] = digits[--k];
  out[n++] = ' ';
  return n;
}

static size_t append(char *out, const char *s, size_t n) {
  memcpy(out, s, n);
  return n;
}

int main(int argc, char **argv) {
  if (argc < 3) return 1;
  short level = (short)atoi(argv[2]);
  int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) return 1;

  unsigned char word[2] = {0, 0};
  char out[128];
  size_t n = 0;
  (void)!pread(fd, word, 2, 102);
  n += append(out + n, "Level was    : ", 15);
  n += integerItem(out + n, (short)(word[0] | word[1] << 8));
  n += append(out + n, "\r\n\r\n", 4);
  (void)!write(1, out, n);

  word[0] = (unsigned char)level;
  word[1] = (unsigned char)((unsigned short)level >> 8);
  (void)!pwrite(fd, word, 2, 102);
  (void)!pread(fd, word, 2, 102);
  short stored = (short)(word[0] | word[1] << 8);
  n = append(out, "Level is now : ", 15);
  n += integerItem(out + n, stored);
  n += append(out + n, "\r\n", 2);
  n += integerItem(out + n, stored);
  n += append(out + n, "\r\n\r\nReady.\r\n\r\n", 14);
  (void)!write(1, out, n);

  fsync(fd);
  close(fd);
  _exit(0);
}
