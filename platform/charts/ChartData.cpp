#include "platform/charts/ChartData.h"
