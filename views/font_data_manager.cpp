/*
 * Keeps the fonts of the Gantt, resource and project views as one undoable state, with a default
 * font beside it. The three fonts live in a CQPFontDataManagerProp record; the getters read it and
 * EditFonts gives it out for changes. All records made by a manager share its font pool, which
 * takes in the fonts of a record whenever one is copied or reset.
 */
#include "views/font_data_manager.h"

namespace {

constexpr char16_t kDefaultFace[] = u"Arial";

void SetToDefault(CZRFontDataSrc& source) {
    source.SetFaceName(kDefaultFace);
    source.BuildFontsForSize(CQPFontDataManager::kDefaultFontSize);
    source.BuildSecondFontsForSize(CQPFontDataManager::kDefaultFontSize);
}

}  // namespace

// Looks at up to eight fonts: four styles in each of two sets. A copy of the source is kept when
// at least one pointer is new, so adopting the same fonts again adds nothing. The loops do not
// stop at the first new pointer, since each one left out would look new next time.
void CQPFontPool::Adopt(const CZRFontDataSrc& source) {
    bool fresh = false;
    for (bool second : {false, true}) {
        for (const CKVFont* font : {source.GetLargeFont(second), source.GetRegularFont(second),
                                    source.GetBoldFont(second), source.GetBoldItalicFont(second)}) {
            if (font != nullptr && m_fonts.insert(font).second) {
                fresh = true;
            }
        }
    }
    if (fresh) {
        m_holders.push_back(source);
    }
}

bool CQPFontDataManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* that = dynamic_cast<const CQPFontDataManagerProp*>(&other);
    // The pool is left out of the comparison: it is shared storage, not part of the font choice.
    return that != nullptr && gantt.IsSame(that->gantt) && resource.IsSame(that->resource) &&
           project.IsSame(that->project);
}

void CQPFontDataManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto* that = dynamic_cast<const CQPFontDataManagerProp*>(&other);
    if (that == nullptr || that == this) {
        return;
    }
    // The pool pointer is taken over first, so the fonts copied next are adopted by the pool of
    // the source record. A record of another type leaves this one unchanged.
    pool = that->pool;
    gantt = that->gantt;
    resource = that->resource;
    project = that->project;
    if (pool != nullptr) {
        pool->Adopt(gantt);
        pool->Adopt(resource);
        pool->Adopt(project);
    }
}

CQPFontDataManager::CQPFontDataManager(CZRStateUndoManager* undo)
    : CZRStateUndoObject(undo), m_pool(std::make_unique<CQPFontPool>()) {
    // Relies on the pool made in the initialiser list, because ResetFonts adopts into it.
    ResetFonts();
}

CQPFontDataManager::~CQPFontDataManager() = default;

std::unique_ptr<CZRStateUndoObjectData> CQPFontDataManager::CreateStateData() const {
    auto record = std::make_unique<CQPFontDataManagerProp>();
    // The record borrows the pool, which the manager owns, so it must not be copied from once the
    // manager is gone.
    record->pool = m_pool.get();
    return record;
}

const CQPFontDataManagerProp* CQPFontDataManager::Fonts() const {
    return ReadStateAs<CQPFontDataManagerProp>();
}

const CZRFontDataSrc* CQPFontDataManager::GetGanttFont() const {
    const CQPFontDataManagerProp* fonts = Fonts();
    // Points into the state record, not to a copy; null when there is no state to read.
    return fonts != nullptr ? &fonts->gantt : nullptr;
}

const CZRFontDataSrc* CQPFontDataManager::GetResourceFont() const {
    const CQPFontDataManagerProp* fonts = Fonts();
    return fonts != nullptr ? &fonts->resource : nullptr;
}

const CZRFontDataSrc* CQPFontDataManager::GetProjectFont() const {
    const CQPFontDataManagerProp* fonts = Fonts();
    return fonts != nullptr ? &fonts->project : nullptr;
}

CQPFontDataManagerProp* CQPFontDataManager::EditFonts() {
    return GetCurrentStateAs<CQPFontDataManagerProp>();
}

void CQPFontDataManager::ResetFonts() {
    // The default font is set even when no state can be edited; it is not put in the pool.
    SetToDefault(m_default_font);
    if (CQPFontDataManagerProp* fonts = EditFonts()) {
        SetToDefault(fonts->gantt);
        SetToDefault(fonts->resource);
        SetToDefault(fonts->project);
        // These fonts were built in place, not through CopyFrom, so they have to be adopted by
        // hand.
        m_pool->Adopt(fonts->gantt);
        m_pool->Adopt(fonts->resource);
        m_pool->Adopt(fonts->project);
    }
}

double CQPFontDataManager::ClampFontSize(double size) const {
    // Written as a negation because comparisons with NaN are false: with size < m_smallest, a NaN
    // would pass both tests and be returned. Both bounds are themselves allowed sizes.
    if (!(size >= m_smallest)) {  // NaN too
        return m_smallest;
    }
    if (size > m_largest) {
        return m_largest;
    }
    return size;
}
