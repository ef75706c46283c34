// PENDING: replaced by the process environment.
#include <sys/stat.h>
#include "jx/jx_env.h"
int jx_rerun(int, int, char**) { return 0; }
int jx_file_exists(const char* path, int) { struct stat st; return ::stat(path, &st) == 0 ? 0 : -1; }
