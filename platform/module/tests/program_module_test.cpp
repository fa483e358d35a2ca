/*
 * Runs a table of file and symbol pairs through ProgramModuleEntry and calls the entry where one
 * is expected.
 */
#include "platform/module/program_module.h"

#include <gtest/gtest.h>

namespace {

using Answer = int (*)();

TEST(ProgramModule, EntriesAreFoundBesideTheProgramAndAMissingModuleOrEntryGivesNull) {
    const struct Case {
        const char* file;
        const char* symbol;
        // The second case fails at the symbol lookup and the third already at loading the file, so
        // both null paths are covered.
        bool found;
    } cases[] = {
        {"libzv_test_module.so", "zv_test_module_answer", true},
        {"libzv_test_module.so", "zv_test_module_question", false},
        {"libzv_no_such_module.so", "zv_test_module_answer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.symbol);
        const auto answer = reinterpret_cast<Answer>(zv::module::ProgramModuleEntry(c.file, c.symbol));
        ASSERT_EQ(answer != nullptr, c.found);
        if (answer) {
            // Calling the entry shows that the address is the module's function and not just
            // non-null.
            EXPECT_EQ(answer(), 42);
        }
    }
}

}  // namespace
