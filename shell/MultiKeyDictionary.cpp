#include "shell/MultiKeyDictionary.h"
