#pragma once
// A file dialog that answers save requests from a queue and records the proposed names.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/halvermoore_project_doc.h"

class ScriptedDialogs : public IQPFileDialogs {
public:
    std::optional<std::u16string> AskSavePath(const SaveRequest& request) override {
        proposed.push_back(request.proposed_name);
        if (answers.empty()) {
            return std::nullopt;
        }
        std::u16string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::u16string> AskOpenPaths(const std::u16string&) override { return {}; }

    std::deque<std::u16string> answers;
    std::vector<std::u16string> proposed;
};
