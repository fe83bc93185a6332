#pragma once
// A drawing whose content is a recorded vector picture. Painting plays the picture's sections
// (geometry, text or raster) through the painter and takes every attribute the picture leaves
// out from the drawing's style. Paths built from the picture, one group per pen width, give
// the picture's bounds. A copy takes the size of its picture's bounds; a resize of the
// picture scales it. The picture is stored after the drawing's own fields; it is not part of
// the undo snapshot.

#include <memory>
#include <optional>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/path.h"
#include "drawing/vector_format.h"

class CZRDVectorDrawingProp : public CZRDDrawingProp {};

class CZRDVectorDrawing : public CZRDVectorFormat, public CZRDDrawing {
public:
    // The paths of one pen width.
    struct PathGroup {
        explicit PathGroup(double width);
        double width;
        std::unique_ptr<CZRDPath> area;     // winding fill
        std::unique_ptr<CZRDPath> outline;  // alternate fill
        std::vector<std::unique_ptr<CZRDPath>> extras;
    };

    // Section kinds.
    enum SectionKind { kSkipped, kGeometry, kText, kRaster };
    struct Section {
        int32_t first = 0;  // the section's first record
        int32_t end = 0;    // its VF_SEND
        SectionKind kind = kSkipped;
    };

    explicit CZRDVectorDrawing(CZRDContext* context);
    ~CZRDVectorDrawing() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;

    // --- the picture's owner hooks -------------------------------------------------------
    // Sets the size, then scales the picture by the change and rebuilds the paths.
    void ResizePicture(const CZRSize& size) override;
    // Style colour 2 while selected, else 1; line style 4, width 3.
    void GetPen(CKVPen& pen) override;
    // Colours 5 and 6, fill style 7; translucent while temporary.
    void GetBrush(CKVBrush& brush) override;
    void GetFont(CKVFont& font) override;
    // Colours 18 and 5, fill style 7.
    void GetTextBrush(CKVBrush& brush) override;
    // Colours 8 and 9, fill style 10; while painting, the shadow's angle (12) and distance
    // (11) go to the paint state.
    void GetShadowBrush(CKVBrush& brush) override;

    // --- drawing operations --------------------------------------------------------------
    // The drawing's, then all eight resize handles (not while loading).
    void Reset() override;
    // The drawing's stored form, then the picture's; a load rebuilds the paths.
    void Serialize(CZRArch& archive) override;
    // The drawing part, then in one bracket: the picture (emptied first), the paths, and the
    // size of the picture's bounds.
    void CopyFrom(CZRDDrawing& other) override;
    // The drawing when visible and the point lies in its bounding rectangle.
    CZRDActiveZone* HitTest(const CZRPoint& point) override;
    std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect) override;
    void AdjustInvalidRect(CZRRect& rect) override;
    void Paint(IKVGraphics& graphics) override;

    // The walk of the picture by sections; it stops at the first that does not qualify.
    std::vector<Section> GetSections() const;
    // Drops the paths and builds them again from the picture; the bounds become invalid.
    void RebuildPaths();
    // The union of every path's bounds, starting from the empty rectangle at (0, 0).
    CZRRect GetPictureBounds();
    const std::vector<std::unique_ptr<PathGroup>>& GetPathGroups() const { return groups_; }

private:
    struct PaintState;

    CZRRect PaintRect() const;
    IZRStyle* Style() const;
    PathGroup& GroupOf(double width);
    void ApplyAttributes(const Section& section);
    void PlayGeometry(IKVGraphics& g, const Section& section);
    void PlayText(IKVGraphics& g, const Section& section);
    void PlayRaster(IKVGraphics& g, const Section& section);
    void ShadowOffset(IKVGraphics& g) const;
    void BuildGeometry(const Section& section);
    void BuildText(const Section& section);
    void BuildRaster(const Section& section);

    std::vector<std::unique_ptr<PathGroup>> groups_;
    CZRRect bounds_;
    bool bounds_valid_ = false;
    double path_width_ = 0.0;
    std::optional<CKVFont> default_font_;
    std::unique_ptr<PaintState> paint_;
};
