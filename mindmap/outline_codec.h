#pragma once
// Plain-text outlines of the mind-map product: one topic per line, its depth given by leading
// indent characters, a topic's note and hyperlinks on keyword lines below it, and maps divided by
// a separator line. Projects are written as such outlines (one map per project) and an outline
// is read into new projects (one per map), through the model's interfaces only.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/kernel/kernel.h"

class IQPTreeItem;
class IQPProjectManager;

class COutlineCodec {
public:
    explicit COutlineCodec(CZRKernel<ql_ClassID>* kernel = nullptr);
    ~COutlineCodec();
    COutlineCodec(const COutlineCodec&) = delete;
    COutlineCodec& operator=(const COutlineCodec&) = delete;

    void SetKernel(CZRKernel<ql_ClassID>* kernel) { kernel_ = kernel; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }

    // 0 indents with one tab, 1 with one blank; other values leave the indent as it is.
    void SetIndentCharacter(int32_t kind);

    // Writes every project, in the manager's order, in the user's locale encoding with CR LF
    // line ends. False without a kernel, when the file cannot be created or when writing it
    // fails.
    bool WriteProjects(const std::string& path, bool includeSubprojects);

    // Reads the outline file into new projects inside one transaction. The whole file is read
    // before the model is touched, so false (no kernel, no project manager, a file that cannot be
    // opened or read, a mode other than 0) leaves the document as it was.
    bool ReadFile(const std::u16string& path, int32_t mode);
    // The same for the bytes of an outline file already in memory.
    bool ReadBytes(std::string_view bytes, int32_t mode);

private:
    struct Item {
        bool separator = false;
        int32_t level = 0;
        std::u16string name;
        std::u16string note;
    };

    bool NextLine(std::u16string& line);
    int32_t LevelOf(const std::u16string& line);
    bool ContinuesText(const std::u16string& line);
    bool ReadItem(Item& item);
    void PlaceItem(const Item& item);
    bool StartMap(IQPProjectManager* projects);

    CZRKernel<ql_ClassID>* kernel_ = nullptr;
    std::u16string indent_ = u"\t";
    std::u16string note_keyword_ = u">>Note:";
    std::u16string link_keyword_ = u">>Link:";
    std::u16string map_keyword_ = u">>New Map";

    // Reading state, alive during one read.
    std::u16string text_;
    size_t next_ = 0;
    std::u16string pending_;
    bool has_pending_ = false;
    IQPTreeItem* current_item_ = nullptr;
    int32_t current_level_ = 0;
    bool first_of_map_ = false;
};
