#pragma once
#include "WinBase.h"
