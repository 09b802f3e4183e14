// The widget test programs fail a test whose commands leave a view's image
// breaking one of its rules; a test that breaks one on purpose installs its
// own handler and puts this one back.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "image/paint_image.h"

inline void FailOnBrokenImageRules()
{
    SetImageRuleHandler([](const std::string& broken) { ADD_FAILURE() << "after a command: " << broken; });
}
