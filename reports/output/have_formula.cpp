/*
 * Builds the byte form of a cell's parsed expression token by token and wraps it in a FORMULA
 * record. Accepted tokens are appended to one buffer, so they must be added in the order the
 * expression is to hold them. Writing leaves that buffer unchanged and needs a store that can
 * seek, since both lengths are patched in after the body.
 */
#include "reports/output/have_formula.h"

bool CZRHaveFormula::AddToken(uint8_t token, std::initializer_list<int32_t> arguments) {
    const std::vector<int32_t> a(arguments);
    const size_t before = tokens_.size();
    if (!AppendToken(token, a)) {
        return false;
    }
    // The whole expression must fit into one FORMULA record.
    if (tokens_.size() > kMaxExpressionLength) {
        // The token is already encoded when the limit is tested, so its bytes are cut off again
        // and the earlier tokens stay.
        tokens_.resize(before);
        return false;
    }
    return true;
}

// Each branch checks the argument count before its first byte, so a false return leaves the buffer
// as it was.
bool CZRHaveFormula::AppendToken(uint8_t token, const std::vector<int32_t>& a) {
    auto expect = [&](size_t count) { return a.size() == count; };
    auto relative = [](int32_t column_flag, int32_t row_flag) {
        return (column_flag != 0 ? 0x4000u : 0u) | (row_flag != 0 ? 0x8000u : 0u);
    };
    if (token >= 0x03 && token <= 0x14) {
        if (!expect(0))
            return false;
        PutByte(token);
    } else if (token == 0x1D) {
        if (!expect(1))
            return false;
        PutByte(token);
        PutByte(static_cast<uint32_t>(a[0]));
    } else if (token == 0x1E) {
        if (!expect(1))
            return false;
        PutByte(token);
        PutWord(static_cast<uint32_t>(a[0]));
    } else if (token == 0x21 || token == 0x41 || token == 0x61) {
        if (!expect(1))
            return false;
        PutByte(token);
        PutWord(static_cast<uint32_t>(a[0]));
    } else if (token == 0x22 || token == 0x42 || token == 0x62) {
        if (!expect(2))
            return false;
        PutByte(token);
        // The count is the second argument but is stored first: 0x22 with (4, 3) gives 22 03 04
        // 00.
        PutByte(static_cast<uint32_t>(a[1]) & 0x7F);
        PutWord(static_cast<uint32_t>(a[0]) & 0x7FFF);
    } else if (token == 0x24 || token == 0x44 || token == 0x64) {
        if (!expect(4))
            return false;
        PutByte(token);
        PutWord(static_cast<uint32_t>(a[1]));
        // Column in the low byte, relative flags in bits 14 and 15: (2, 5, 1, 0) gives row word
        // 0x0005, then 0x4002.
        PutWord((static_cast<uint32_t>(a[0]) & 0xFF) | relative(a[2], a[3]));
    } else if (token == 0x25 || token == 0x45 || token == 0x65) {
        if (!expect(8))
            return false;
        PutByte(token);
        // Arguments come corner by corner, but both rows are stored before both columns.
        PutWord(static_cast<uint32_t>(a[1]));
        PutWord(static_cast<uint32_t>(a[3]));
        PutWord((static_cast<uint32_t>(a[0]) & 0xFF) | relative(a[4], a[5]));
        PutWord((static_cast<uint32_t>(a[2]) & 0xFF) | relative(a[6], a[7]));
    } else {
        return false;
    }
    return true;
}

void CZRHaveFormula::Write(CLEStore& store, uint16_t row, uint16_t column, uint16_t xf,
                           double result) const {
    const size_t length = tokens_.size();
    const uint64_t start = store.Tell();
    store.WriteRecordHeader(0x0006, 0);  // length filled in below
    store.WriteWord(row);
    store.WriteWord(column);
    store.WriteWord(xf);
    store.WriteDouble(result);
    store.WriteWord(0x0002);  // recalculate on load
    store.WriteDWord(0);
    store.WriteWord(0);  // expression length filled in below
    store.WriteBytes(tokens_.data(), length);
    const uint64_t end = store.Tell();
    // The length field follows the 2-byte type and excludes the 4-byte header: 3 token bytes make
    // a 29-byte record with length 25.
    store.Seek(static_cast<int64_t>(start + 2));
    store.WriteWord(static_cast<uint16_t>(end - start - 4));
    // 4 header bytes and 20 bytes of fixed fields precede this length.
    store.Seek(static_cast<int64_t>(start + 24));
    store.WriteWord(static_cast<uint16_t>(length));
    // Without this the next record would overwrite the expression.
    store.Seek(static_cast<int64_t>(end));
}
