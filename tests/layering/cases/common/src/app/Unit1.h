#pragma once
#include <QWidget>
#include "log/LogText.h"
