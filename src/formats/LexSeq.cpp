#include "formats/LexSeq.h"
