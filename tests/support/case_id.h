// case_id.h -- tests: each case of a table names its own parameterized test
//
//     struct Case { const char *id; ... };
//     INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(CASES), caseId);
//
// ctest then shows Table/Suite.Test/<id>, never the parameter's printed bytes.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

struct CaseIdName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.id);
    }
};

inline constexpr CaseIdName caseId{};

// A failure's message shows a table case by its id too, where the file says
// `using case_print::PrintTo;` in the namespace of its cases.
namespace case_print {
template <typename Case>
    requires requires(const Case &c) { c.id; }
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.id;
}
} // namespace case_print
