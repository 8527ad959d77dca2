// Members of the shell that other folders call, not written yet. Each moves to its own file
// when it is built.
#include "shell/form_main.h"
#include "shell/module1.h"

