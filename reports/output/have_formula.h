#pragma once
// Formula tokens of a cell, kept as the bytes of the parsed expression.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "reports/output/le_store.h"

class CZRHaveFormula : public CLEStore {
public:
    // Appends one token with its arguments (see the token table); false, and nothing added,
    // for an unknown token or a wrong number of arguments.
    bool AddToken(uint8_t token, std::initializer_list<int32_t> arguments);

    const std::vector<uint8_t>& Tokens() const { return tokens_; }

    // FORMULA record of the cell at (row, column) with its XF and cached result.
    void Write(CLEStore& store, uint16_t row, uint16_t column, uint16_t xf, double result) const;

    // Record body minus the fixed fields before the expression.
    static constexpr size_t kMaxExpressionLength = kBiffMaxRecordData - 22;

private:
    bool AppendToken(uint8_t token, const std::vector<int32_t>& arguments);
    void PutByte(uint32_t value) { tokens_.push_back(static_cast<uint8_t>(value)); }
    void PutWord(uint32_t value) {
        PutByte(value & 0xFF);
        PutByte((value >> 8) & 0xFF);
    }

    std::vector<uint8_t> tokens_;
};
