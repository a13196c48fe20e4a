// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

/* The floor for `tierfix ROVAKE00.GAM 5`: the same system calls in the same order, with no
 * checks and no services around them, so that what tierfix spends beyond this program is
 * its own work. Built static with -O2 by bench/bench.py:
 *
 *     minimal_patch ROVAKE00.GAM 5 > /dev/null
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

static void onFloatingPointFault(int sig, siginfo_t *info, void *context) {
  (void)sig, (void)info, (void)context;
  _exit(255);
}

static void ignore(int sig) {
  struct sigaction a = {0}, old;
  a.sa_handler = SIG_IGN;
  a.sa_flags = SA_RESTART;
  sigaddset(&a.sa_mask, sig);
  sigaction(sig, &a, &old);
}

/* One write per line, as tierfix writes standard output that is not drawn on a terminal. */
static void put(const char *s, size_t n) { (void)!write(1, s, n); }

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

int main(int argc, char **argv) {
  if (argc < 3) return 1;
  const char *name = argv[1];
  short level = (short)atoi(argv[2]);

  /* Start-up: the standard handles are open, traps, the screen state, which handles are the
   * console. The handlers of the signals that end or stop the run wait for the terminal to be
   * taken. */
  struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  poll(standard, 3, 0);
  ignore(SIGPIPE);
  ignore(SIGINT);
  struct sigaction fault = {0}, old;
  fault.sa_sigaction = onFloatingPointFault;
  fault.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &fault, &old);
  struct winsize ws;
  struct stat st;
  ioctl(1, TIOCGWINSZ, &ws);
  ioctl(2, TIOCGWINSZ, &ws);
  ioctl(0, TIOCGWINSZ, &ws);
  fstat(1, &st);
  fstat(0, &st);

  /* The open: the full path from the working folder, then the file for reading and writing. */
  char path[4096 + 16];
  if (getcwd(path, 4096) == NULL) return 1;
  size_t at = 0;
  while (path[at] != 0) ++at;
  path[at++] = '/';
  for (const char *c = name; *c != 0 && at < sizeof path - 1; ++c) path[at++] = *c;
  path[at] = 0;
  fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW);
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  fstat(fd, &st);
  fcntl(fd, F_SETFL, 0);

  unsigned char word[2] = {0, 0};
  char line[64];
  size_t n;
  lseek(fd, 102, SEEK_SET);
  (void)!read(fd, word, 2);
  memcpy(line, "Level was    : ", 15);
  n = 15 + integerItem(line + 15, (short)(word[0] | word[1] << 8));
  memcpy(line + n, "\r\n", 2);
  put(line, n + 2);
  put("\r\n", 2);

  lseek(fd, 102, SEEK_SET);
  ignore(SIGXFSZ);
  /* The bytes the write replaces, to be put back should it store only part. */
  unsigned char before[2];
  (void)!pread(fd, before, 2, lseek(fd, 0, SEEK_CUR));
  word[0] = (unsigned char)level;
  word[1] = (unsigned char)((unsigned short)level >> 8);
  (void)!write(fd, word, 2);
  lseek(fd, 102, SEEK_SET);
  (void)!read(fd, word, 2);
  short stored = (short)(word[0] | word[1] << 8);
  memcpy(line, "Level is now : ", 15);
  n = 15 + integerItem(line + 15, stored);
  memcpy(line + n, "\r\n", 2);
  put(line, n + 2);
  n = integerItem(line, stored);
  memcpy(line + n, "\r\n", 2);
  put(line, n + 2);
  put("\r\n", 2);
  put("Ready.\r\n", 8);
  put("\r\n", 2);

  fsync(fd);
  close(fd);
  struct sigaction plain = {0};
  plain.sa_handler = SIG_DFL;
  sigaction(SIGFPE, &plain, NULL);
  _exit(0);
}
