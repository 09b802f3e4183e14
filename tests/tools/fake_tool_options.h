// Tool option values a test sets by "Section/Key"; the table's defaults
// otherwise. A name the option table lacks fails the test as soon as a tool
// reads its options.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tools/tool_options.h"

class FakeToolOptions : public ToolOptionValues {
public:
    int GetValue(ToolOptionId option) const override
    {
        for (const auto& entry : values)
            if (!IsOption(entry.first))
                ADD_FAILURE() << "not a tool option: " << entry.first;
        const ToolOptionDef& def = option.Def();
        const auto it = values.find(std::string(def.section) + "/" + def.key);
        return it != values.end() ? it->second : def.defaultValue;
    }
    std::map<std::string, int> values;

private:
    static bool IsOption(const std::string& name)
    {
        for (const ToolOptionDef& def : kToolOptions)
            if (name == std::string(def.section) + "/" + def.key)
                return true;
        return false;
    }
};
