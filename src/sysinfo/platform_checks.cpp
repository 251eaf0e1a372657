// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The probes count directory entries, file-system blocks and seconds in the
// C library's types. On a 32-bit target those are 32 bits wide unless the
// build asks for the 64-bit interfaces (_FILE_OFFSET_BITS=64, _TIME_BITS=64),
// and then the calls fail or wrap at run time rather than here: readdir stops
// with EOVERFLOW on a directory whose entries have 64-bit offsets or inode
// numbers, statvfs on a file system of more than 2^32 blocks, and time and
// localtime_r after January 2038.
#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>

static_assert(sizeof(off_t) == sizeof(std::int64_t), "build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(ino_t) == sizeof(std::int64_t), "build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(dirent::d_ino) == sizeof(std::int64_t) &&
                  sizeof(dirent::d_off) == sizeof(std::int64_t),
              "readdir needs 64-bit entries: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(fsblkcnt_t) == sizeof(std::int64_t) &&
                  sizeof(fsfilcnt_t) == sizeof(std::int64_t) &&
                  sizeof(statvfs::f_blocks) == sizeof(std::int64_t) &&
                  sizeof(statvfs::f_bfree) == sizeof(std::int64_t),
              "statvfs needs 64-bit block counts: build with -D_FILE_OFFSET_BITS=64");
static_assert(sizeof(std::time_t) == sizeof(std::int64_t), "build with -D_TIME_BITS=64");
