#pragma once
// A text field that is empty in almost every record (notes, hyperlinks): one pointer while
// empty, the text on the heap once set. Compares, copies and stores as the text itself.

#include <memory>
#include <string>
#include <string_view>

#include "framework/persistence/arch.h"

namespace hmp::framework {

class SparseText {
public:
    SparseText() = default;
    explicit SparseText(std::u16string_view text) { Set(text); }
    SparseText(const SparseText& other) { Set(other.View()); }
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other) {
        if (&other != this) {
            Set(other.View());
        }
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::u16string_view text) {
        Set(text);
        return *this;
    }
    SparseText& operator+=(std::u16string_view text) {
        std::u16string joined = Str();
        joined += text;
        Set(joined);
        return *this;
    }

    bool empty() const { return !text_; }
    std::u16string_view View() const { return text_ ? std::u16string_view(*text_) : u""; }
    std::u16string Str() const { return text_ ? *text_ : std::u16string(); }

    bool operator==(std::u16string_view text) const { return View() == text; }
    friend bool operator==(const SparseText& a, const SparseText& b) {
        return a.View() == b.View();
    }

    // Stored as a plain text field.
    void StoreTo(CZRArch& archive) const { archive.WriteWString(View()); }
    void LoadFrom(CZRArch& archive, int32_t) {
        std::u16string text;
        archive.ReadWString(text);
        Set(text);
    }

private:
    void Set(std::u16string_view text) {
        if (text.empty()) {
            text_.reset();
        } else if (text_) {
            text_->assign(text);
        } else {
            text_ = std::make_unique<std::u16string>(text);
        }
    }

    std::unique_ptr<std::u16string> text_;
};

}  // namespace hmp::framework
