/* A user's C program over the installed libmuntal: draws its first argument
 * with the options that follow (NAME=VALUE, or NAME alone), writing the bytes
 * to standard output and the message to standard error as the program would.
 * With --hostile instead, tries the arguments a careless caller passes and
 * says which one was not refused. */
#include <muntal/muntal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int hostile(void) {
  int failures = 0;
  MuntalSettings* s = muntal_settings_new();
  MuntalResult* r = NULL;
#define REFUSED(call, status)                                      \
  do {                                                             \
    if ((call) != (status)) {                                      \
      fprintf(stderr, "not refused as it should be: %s\n", #call); \
      ++failures;                                                  \
    }                                                              \
  } while (0)
  REFUSED(muntal_set(NULL, "format", "svg"), MUNTAL_INVALID);
  REFUSED(muntal_set(s, NULL, "svg"), MUNTAL_INVALID);
  REFUSED(muntal_set(s, "no-such-option", NULL), MUNTAL_INVALID);
  REFUSED(muntal_set(s, "format", "\xc3\x28"), MUNTAL_INVALID);
  REFUSED(muntal_set(s, "format", "gif"), MUNTAL_ERROR);
  REFUSED(muntal_set(s, "width", "99999999999999999999"), MUNTAL_ERROR);
  REFUSED(muntal_draw(NULL, "a", 1, &r), MUNTAL_INVALID);
  muntal_result_free(r);
  REFUSED(muntal_draw(s, NULL, 10, &r), MUNTAL_INVALID);
  muntal_result_free(r);
  REFUSED(muntal_draw(s, "a", SIZE_MAX, &r), MUNTAL_INVALID);
  if (strstr(muntal_result_errors(r), "too long") == NULL) {
    fprintf(stderr, "no message for a huge length: %s\n", muntal_result_errors(r));
    ++failures;
  }
  muntal_result_free(r);
  REFUSED(muntal_draw(s, "\xff\xfe\xc3", 3, NULL), MUNTAL_OK);
  REFUSED(muntal_result_status(NULL), MUNTAL_INVALID);
  muntal_result_free(NULL);
  muntal_settings_free(NULL);
  muntal_settings_free(s);
  return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--hostile") == 0) return hostile();
  if (argc < 2) {
    fprintf(stderr, "usage: draw TEXT [NAME[=VALUE]]...\n");
    return 2;
  }
  MuntalSettings* s = muntal_settings_new();
  for (int i = 2; i < argc; ++i) {
    char* equals = strchr(argv[i], '=');
    if (equals != NULL) *equals = '\0';
    if (muntal_set(s, argv[i], equals != NULL ? equals + 1 : NULL) != MUNTAL_OK) {
      fputs(muntal_settings_error(s), stderr);
      muntal_settings_free(s);
      return 1;
    }
  }
  MuntalResult* r = NULL;
  int status = muntal_draw(s, argv[1], strlen(argv[1]), &r);
  fwrite(muntal_result_output(r), 1, muntal_result_output_size(r), stdout);
  fputs(muntal_result_errors(r), stderr);
  muntal_result_free(r);
  muntal_settings_free(s);
  return status;
}
