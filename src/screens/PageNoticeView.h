#pragma once

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// The elements of a page's notice about another device's change and of its save state
// line (pages/PageNotice.h tells their roles and fills them): the notice, hidden, as a
// band under the page's header row, and the save state line in the header row, hidden.
void BuildPageNotice(ui::Element& page);
void BuildSaveState(ui::Element& headerRow);

}  // namespace vornik::screens
