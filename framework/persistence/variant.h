#pragma once
// The framework's tagged value: one of seven scalar kinds, a UTF-16 text or a block of bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class CZRArch;

class CZRVariant {
public:
    enum Type : int32_t {
        kEmpty = 0,
        kChar = 1,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kLong = 5,
        kDouble = 6,
        kBool = 7,
        kBytes = 8,
    };

    CZRVariant() { SetEmpty(); }
    ~CZRVariant() = default;
    CZRVariant(const CZRVariant& other) { Assign(other); }
    CZRVariant& operator=(const CZRVariant& other) {
        if (this != &other) {
            Assign(other);
        }
        return *this;
    }

    // Applied only to fresh storage: type 0, nothing owned.
    void SetEmpty();

    void SetChar(char value);
    void SetInt(int32_t value);
    void SetFloat(float value);
    // Reuses the held text buffer when it is large enough.
    void SetString(const char16_t* text);
    void SetLong(int32_t value);
    void SetDouble(double value);
    void SetBool(bool value);
    void Assign(const CZRVariant& other);

    int32_t GetType() const { return m_type; }
    // The value for a character variant, else 0.
    char GetChar() const;
    // The text for a string variant, else an empty text; never null.
    const char16_t* GetString() const;
    // The bytes of a byte-block variant (null when empty) and their count.
    const uint8_t* GetBytes() const;
    int32_t GetByteCount() const;

    // Integers and floats as double; every other kind 0.
    double GetAsDouble() const;
    double ToDouble() const { return GetAsDouble(); }
    // Integers unchanged, floats truncated toward zero (saturated at the int32 range, NaN 0);
    // every other kind 0.
    int32_t GetAsInt64() const;
    int32_t ToInt64() const { return GetAsInt64(); }
    bool GetAsBool() const;

    // Doubles within the model's tolerance are equal; everything else compares exactly.
    bool IsEqual(const CZRVariant& other) const;

    // Stores or loads the value in the archive's direction. Loading a damaged value (unknown
    // type code, bad count) fails the archive and leaves the variant empty.
    void Write(CZRArch& arch);

private:
    void Release();
    // Frees what is held and takes the type.
    void Reset(int32_t type);

    int32_t m_type = kEmpty;
    union {
        char c;
        int32_t i;
        float f;
        double d;
        uint8_t b;
    } m_value{};
    std::unique_ptr<char16_t[]> m_text;  // a string variant without it holds a missing text
    int32_t m_capacity = 0;              // characters (terminator included) or bytes
    std::unique_ptr<uint8_t[]> m_bytes;
    int32_t m_size = 0;
};

// Stores "%i" of the value as the value text (second) of the pair.
void FormatIntValue(std::pair<std::u16string, std::u16string>& target, int32_t value);
// Stores "%06x" of the colour word shifted right by 8 bits as the value text.
void FormatColorValue(std::pair<std::u16string, std::u16string>& target, uint32_t colour);
