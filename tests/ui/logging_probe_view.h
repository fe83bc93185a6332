#pragma once
// A view that logs, as text, the keys, mouse moves and scrolls that reach it; the view tests
// build their probe views on it and add what each needs.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/view/view.h"

namespace hmp::test {

inline std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

class LoggingProbeView : public CZRView {
public:
    std::vector<std::string> log;

    // The log so far; the view starts a new one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    int32_t OnKeyDown(int32_t k, uint32_t f) override {
        log.push_back("KeyDown(" + Num(k) + "," + Num(f) + ")");
        return 1;
    }
    int32_t OnKeyUp(int32_t k, uint32_t) override {
        log.push_back("KeyUp(" + Num(k) + ")");
        return 1;
    }
    int32_t OnChar(int32_t k, uint32_t f) override {
        log.push_back("Char(" + Num(k) + "," + Num(f) + ")");
        return 1;
    }
    void OnMoveLeft(uint32_t) override { log.push_back("MoveLeft"); }
    int32_t OnMouseEnter(double x, double y, uint32_t) override {
        log.push_back("Enter(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    int32_t OnMouseMove(double x, double y, uint32_t) override {
        log.push_back("Move(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    int32_t OnMButtonDown(double x, double y, uint32_t) override {
        log.push_back("MDown(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    void OnHScroll(int32_t step, double p) override {
        log.push_back("OnHScroll(" + Num(step) + "," + Num(p) + ")");
    }
    void OnVScroll(int32_t step, double p) override {
        log.push_back("OnVScroll(" + Num(step) + "," + Num(p) + ")");
    }
};

}  // namespace hmp::test
