// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The demonstration machine's answers to the kernel calls that no namespace
// can change: kernel release and machine type, uptime, memory and swap, the
// size of /, the clock and the network addresses. docs/lib.sh builds this
// into a library that LD_PRELOAD puts in front of the C library for the
// program alone; every other call, and every other use of these, reaches the
// C library as usual.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdint.h>
#include <string.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>

// Saturday 14 March 2026, 09:41:27 UTC: the pictures run with TZ=UTC.
static const time_t kNow = 1773481287;
// 2d 5h 17m 9s, in seconds.
static const long kUptime = 2 * 86400 + 5 * 3600 + 17 * 60 + 9;
// Memory and swap in KiB (mem_unit 1024): 6.4 of 31.2 GiB used, and 0.2 of
// 8 GiB of swap.
static const unsigned long kRamTotal = 31948ul * 1024, kRamFree = 25394ul * 1024;
static const unsigned long kSwapTotal = 8192ul * 1024, kSwapFree = 7987ul * 1024;
// The root file system in 4 KiB blocks: 183.4 of 476.9 GiB used.
static const unsigned long kDiskBlocks = 488346ul * 256, kDiskFree = 300544ul * 256;

static void set_text(char* out, size_t size, const char* text) {
  const size_t length = strlen(text) < size ? strlen(text) : size - 1;
  memcpy(out, text, length);
  out[length] = '\0';
}

// The host name stays the one the UTS namespace gives.
int uname(struct utsname* names) {
  int (*real)(struct utsname*) = (int (*)(struct utsname*))dlsym(RTLD_NEXT, "uname");
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  if (real(names) != 0) return -1;
  set_text(names->release, sizeof names->release, "6.12.48+deb13-amd64");
  set_text(names->machine, sizeof names->machine, "x86_64");
  return 0;
}

int sysinfo(struct sysinfo* info) {
  memset(info, 0, sizeof *info);
  info->uptime = kUptime;
  info->totalram = kRamTotal;
  info->freeram = kRamFree;
  info->totalswap = kSwapTotal;
  info->freeswap = kSwapFree;
  info->mem_unit = 1024;
  return 0;
}

time_t time(time_t* out) {
  if (out) *out = kNow;
  return kNow;
}

// Only / is the demonstration's; any other path is the system's.
static int is_root(const char* path) {
  if (!path || *path != '/') return 0;
  while (*path == '/') ++path;
  return *path == '\0';
}

// statvfs and statvfs64 answer alike; a program built with 64-bit file
// offsets on a 32-bit system calls the second.
#define DEMO_STATVFS(name)                                           \
  int name(const char* path, struct name* out) {                     \
    int (*real)(const char*, struct name*) =                         \
        (int (*)(const char*, struct name*))dlsym(RTLD_NEXT, #name); \
    if (!is_root(path)) {                                            \
      if (!real) {                                                   \
        errno = ENOSYS;                                              \
        return -1;                                                   \
      }                                                              \
      return real(path, out);                                        \
    }                                                                \
    memset(out, 0, sizeof *out);                                     \
    out->f_bsize = out->f_frsize = 4096;                             \
    out->f_blocks = kDiskBlocks;                                     \
    out->f_bfree = out->f_bavail = kDiskFree;                        \
    out->f_namemax = 255;                                            \
    return 0;                                                        \
  }
DEMO_STATVFS(statvfs)
DEMO_STATVFS(statvfs64)

// Loopback, then the Wi-Fi interface with a private address. The list is
// static: freeifaddrs leaves it alone.
static struct sockaddr_in addresses[4];
static struct ifaddrs interfaces[2];

static struct sockaddr* ipv4(int slot, uint32_t address) {
  addresses[slot].sin_family = AF_INET;
  addresses[slot].sin_addr.s_addr = htonl(address);
  return (struct sockaddr*)&addresses[slot];
}

int getifaddrs(struct ifaddrs** out) {
  interfaces[0] = (struct ifaddrs){.ifa_next = &interfaces[1],
                                   .ifa_name = "lo",
                                   .ifa_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING,
                                   .ifa_addr = ipv4(0, 0x7f000001),      // 127.0.0.1
                                   .ifa_netmask = ipv4(1, 0xff000000)};  // /8
  interfaces[1] = (struct ifaddrs){.ifa_name = "wlan0",
                                   .ifa_flags = IFF_UP | IFF_BROADCAST | IFF_RUNNING,
                                   .ifa_addr = ipv4(2, 0xc0a8012a),      // 192.168.1.42
                                   .ifa_netmask = ipv4(3, 0xffffff00)};  // /24
  *out = interfaces;
  return 0;
}

void freeifaddrs(struct ifaddrs* list) { (void)list; }
