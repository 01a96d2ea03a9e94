#pragma once
// The code operations' view of the project's codebook: CodebookPort over the CodeBook model
// the code tree shows, so that a walk over the documents and the tree change together.

#include "workspace/coding/CodeOperations.h"

#include <functional>

namespace corvanel
{

class CodeBook;

// The name of the category that receives codes found in documents but not in the codebook.
inline constexpr char16_t RecoveredCategoryName[] = u"Recovered";

// A port over book; save stores it (the main window's SaveCode). The book must outlive the port.
//  - codeNames: every code of the tree, categories left out;
//  - renameCode: the code keeps its place, colour, description, stamp and hidden flag;
//  - copyCode: a code of the new name with the same attributes just after the original (nothing
//    when a code of that name is already there);
//  - removeCode: the code leaves the tree;
//  - addRecoveredCodes: under the last category named "Recovered" (failing that, one spelled in
//    another letter case; failing that, a new one at the end of the tree), each code with the
//    description "Recovered code", a new creation stamp, colour 255 and visible marks.
CodebookPort MakeCodebookPort(CodeBook &book, std::function<bool()> save);

} // namespace corvanel
