// The one POSIX function the shared document tests use that Windows lacks: mkdtemp, for
// their temporary directories. Included before every source of those tests.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Replaces the trailing "XXXXXX" of `sTemplate` and makes that directory; `sTemplate`, or
// null when no directory could be made.
char* mkdtemp(char* sTemplate);

#ifdef __cplusplus
}
#endif
