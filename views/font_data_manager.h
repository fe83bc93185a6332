#pragma once
// The document's view fonts: one font source each for the Gantt chart, the resource sheet and
// the project list, kept in the undo record so that a font change is one undoable step, and a
// default source outside the undo state that printing and the page setup use. Every source
// starts with "Arial" 8; the document stores and loads them through its own hook.
//
// Sources share their fonts (copies hold references). The manager's pool also holds every font
// any state of the manager has handed out, so a font that an undo step may bring back stays
// alive until the manager goes.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "ui/graphics/font_data_src.h"

class CZRStateUndoManager;

// Every font the manager's states have referred to.
class CQPFontPool {
public:
    // Takes a reference on each font of both sets of the source.
    void Adopt(const CZRFontDataSrc& source);
    bool Contains(const CKVFont* font) const { return m_fonts.count(font) != 0; }
    size_t GetFontCount() const { return m_fonts.size(); }

private:
    std::set<const CKVFont*> m_fonts;
    // Sources holding the references (one per source that brought new fonts).
    std::vector<CZRFontDataSrc> m_holders;
};

class CQPFontDataManagerProp : public CZRStateUndoObjectData {
public:
    // Equal when the three sources have the same face and sizes.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    // Copies the sources and the pool pointer; the pool adopts every copied font.
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRFontDataSrc gantt;
    CZRFontDataSrc resource;
    CZRFontDataSrc project;
    CQPFontPool* pool = nullptr;  // the manager's
};

class CQPFontDataManager : public CZRStateUndoObject {
public:
    static constexpr double kLargestFontSize = 48.0;
    static constexpr double kSmallestFontSize = 8.0;
    static constexpr int32_t kDefaultFontSize = 8;

    // Registers with the undo manager (when given, while an undo group is open) and sets every
    // source to the default font.
    explicit CQPFontDataManager(CZRStateUndoManager* undo);
    ~CQPFontDataManager() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;

    // The view's source in the current record; null once the manager is deleted.
    const CZRFontDataSrc* GetGanttFont() const;
    const CZRFontDataSrc* GetResourceFont() const;
    const CZRFontDataSrc* GetProjectFont() const;
    // The record to change a view font through, inside a transaction; null once deleted.
    CQPFontDataManagerProp* EditFonts();
    // Outside the undo state; changed in place.
    CZRFontDataSrc& GetDefaultFont() { return m_default_font; }
    const CZRFontDataSrc& GetDefaultFont() const { return m_default_font; }

    // Every source: "Arial", both sets built for 8.
    void ResetFonts();
    // The size brought into [8, 48].
    double ClampFontSize(double size) const;

    const CQPFontPool& GetPool() const { return *m_pool; }
    // Keeps the fonts of a source changed through EditFonts alive for every later state.
    void AdoptFonts(const CZRFontDataSrc& source) { m_pool->Adopt(source); }

private:
    const CQPFontDataManagerProp* Fonts() const;

    double m_largest = kLargestFontSize;
    double m_smallest = kSmallestFontSize;
    CZRFontDataSrc m_default_font;
    std::unique_ptr<CQPFontPool> m_pool;
};
