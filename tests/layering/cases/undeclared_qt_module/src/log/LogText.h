#pragma once
#include "platform/Clock.h"
#include <QWidget>
