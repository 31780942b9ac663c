/*
 * Runs a driver command; a missing or false ok fails the test without stopping it.
 */
#include "TestGame.h"

#include <nlohmann/json.hpp>

namespace tr::test {

const nlohmann::json& TestGame::cmd(const std::string& line) {
    answer_ = std::make_shared<nlohmann::json>(driver->handle(line));
    EXPECT_TRUE(answer_->value("ok", false)) << line << " -> " << answer_->dump();
    return *answer_;
}

}  // namespace tr::test
