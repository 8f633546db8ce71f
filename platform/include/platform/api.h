// The mark of a published name of the platform library. The library is built
// with hidden visibility, so that only what its headers declare with
// PLATFORM_API is exported and every other function stays internal to it.
#pragma once

#define PLATFORM_API __attribute__((visibility("default")))
