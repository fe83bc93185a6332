#pragma once
// The printing properties of a document: page orientation, the "Fit To:" scaling, margins and
// the texts of the drawings' own printing. The document holds one by value; the views' page
// setup derives from it and adds the rest.

#include <cstdint>
#include <string>

class CZRPrintingProperties {
public:
    CZRPrintingProperties() = default;
    virtual ~CZRPrintingProperties() = default;
    CZRPrintingProperties(const CZRPrintingProperties&) = default;
    CZRPrintingProperties& operator=(const CZRPrintingProperties&) = default;

    // Read and written directly by the page setup and the printing.
    int32_t scaling_mode = 0;  // 0 "Actual (100%)", 1 "Fit To:"
    int32_t landscape = 0;     // 1 landscape, 0 portrait
    int32_t pages_wide = 1;    // "Fit To:" pages across
    int32_t pages_tall = 1;    // "Fit To:" pages down
    bool border = false;       // the drawings' printing strokes the page border
    // In tenths of a millimetre.
    double left_margin = 0.0;
    double top_margin = 0.0;
    double right_margin = 0.0;
    double bottom_margin = 0.0;
    // Header and footer of the drawings' own printing.
    std::u16string header_text;
    std::u16string footer_text;
};
