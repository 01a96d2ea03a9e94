#include "analysis/controls/ui/NewLabel.h"
