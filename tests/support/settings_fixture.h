#pragma once
// Points the current user's settings store at a fresh temporary configuration folder for one
// test, with the application's name set, and puts everything back afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/persistence/app_property.h"
#include "platform/registry.h"

namespace hmp::test {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hmp_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had_xdg_ = old != nullptr;
        old_xdg_ = old != nullptr ? old : "";
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        hmp::platform::Registry::ReloadCurrentUser();
        SetApplicationName(kZRAppInfoApplicationName, u"Halvermoore Project 3");
    }
    void TearDown() override {
        hmp::platform::Registry::CurrentUser().Flush();
        if (had_xdg_) {
            setenv("XDG_CONFIG_HOME", old_xdg_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        hmp::platform::Registry::ReloadCurrentUser();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;

private:
    bool had_xdg_ = false;
    std::string old_xdg_;
};

}  // namespace hmp::test
