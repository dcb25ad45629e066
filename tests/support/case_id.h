// case_id.h -- tests: each case of a table names its own parameterized test
//
//     struct Case { const char *id; ... };
//     INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(CASES), caseId);
//
// ctest then shows Table/Suite.Test/<id>, never the parameter's printed bytes.
#pragma once

#include <gtest/gtest.h>
#include <string>

struct CaseIdName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.id);
    }
};

inline constexpr CaseIdName caseId{};
