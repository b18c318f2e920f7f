/*
 * Builds the SDO client dialog: one line of controls per frame, named from kLines, under five
 * column titles. Set_Lang sets every text, and then place_controls sizes the window to fit the
 * longest row title. FormShow loads SDOClient.xml into the controls and keeps what they show in
 * shown_. OK reads the controls, validates and saves before accepting. Every other way of closing
 * compares the controls with shown_ before asking.
 */
#include "canopen/sdo_client_window.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"

namespace brenvale {

namespace {

constexpr int kWidth = 784;
constexpr int kHeight = 278;

// One line of the window per frame, in file order.
struct LineNames {
  const char* title;
  int title_index;
  const char* priority;  // requests have no priority list
  const char* data_page;
  const char* pgn;
  const char* sa;
  const char* mnemonic;
};
// Entries follow SdoClientFrame order, since line i shows and reads frames[i]; the three request
// lines have no priority list, matching sdo_frame_has_priority.
constexpr LineNames kLines[kSdoClientFrameCount] = {
    {"L_Title_Row_Req_Read", 381, nullptr, "CB_DP_Req_Read", "E_PGN_Req_Read", "E_SA_Req_Read", "E_Mnemonic_Req_Read"},
    {"L_Title_Row_Res_Read", 382, "CB_Pri_Res_Read", "CB_DP_Res_Read", "E_PGN_Res_Read", "E_SA_Res_Read",
     "E_Mnemonic_Res_Read"},
    {"L_Title_Row_Req_Write1", 383, nullptr, "CB_DP_Req_Write1", "E_PGN_Req_Write1", "E_SA_Req_Write1",
     "E_Mnemonic_Req_Write1"},
    {"L_Title_Row_Req_Write2", 384, nullptr, "CB_DP_Req_Write2", "E_PGN_Req_Write2", "E_SA_Req_Write2",
     "E_Mnemonic_Req_Write2"},
    {"L_Title_Row_Res_Write", 385, "CB_Pri_Res_Write", "CB_DP_Res_Write", "E_PGN_Res_Write", "E_SA_Res_Write",
     "E_Mnemonic_Res_Write"},
};

struct ColumnTitle {
  const char* name;
  int text_index;
  int left;
  int width;
};
constexpr int kTitleLeft = 12;
constexpr int kTitleWidth = 262;
// Columns are in the order priority, data page, PGN, SA, mnemonic; place_controls reaches them by
// index 0 to 4, and left is the position before the title column is widened.
constexpr ColumnTitle kColumns[] = {
    {"L_Title_Col_Pri", 386, 282, 70}, {"L_Title_Col_DP", 387, 360, 70},        {"L_Title_Col_PGN", 388, 438, 96},
    {"L_Title_Col_SA", 389, 542, 96},  {"L_Title_Col_Mnemonic", 390, 646, 126},
};
constexpr int kHeaderTop = 78;
constexpr int kFirstLineTop = 100;
constexpr int kLineStep = 26;
constexpr int kLineHeight = 22;

}  // namespace

TFDefine_Client_SDO::TFDefine_Client_SDO(AppState& state, QWidget* parent)
    : QDialog(parent), catalogue_(state.catalogue), active_(state.active) {
  setObjectName("TFDefine_Client_SDO");
  setModal(true);

  P_Title = new ui::TitlePanel(this);
  for (std::size_t c = 0; c < column_titles_.size(); ++c) column_titles_[c] = ui::named<QLabel>(this, kColumns[c].name);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineNames& names = kLines[i];
    row_titles_[i] = ui::named<QLabel>(this, names.title);
    FrameLineControls& line = lines_[i];
    // A request line gets no priority list, so its pointer stays null and place_controls skips it.
    if (names.priority) line.priority = make_number_list(this, names.priority, kPriorityChoices);
    line.data_page = make_number_list(this, names.data_page, kSdoDataPageChoices);
    line.pgn = ui::named<QLineEdit>(this, names.pgn);
    line.sa = ui::named<QLineEdit>(this, names.sa);
    line.mnemonic = ui::named<QLineEdit>(this, names.mnemonic);
  }

  const ButtonPanel buttons = add_button_panel(this, kWidth, kHeight);
  Btn_OK = buttons.ok;
  Btn_Cancel = buttons.cancel;
  connect(Btn_OK, &QPushButton::clicked, this, &TFDefine_Client_SDO::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFDefine_Client_SDO::Btn_CancelClick);

  // Called last: place_controls, run from Set_Lang, positions every control and the button panel,
  // so all of them must exist first.
  Set_Lang();
}

// The row titles set the width of the title column: at least 262 px, or the widest text plus twice
// its margin plus 4. Everything to its right moves by the same shift. A 300 px title with no
// margin gives 304, a shift of 42, a window width of 826 and the priority list at 324. The lines
// sit at 100, 126, 152, 178 and 204.
void TFDefine_Client_SDO::place_controls() {
  int title_width = kTitleWidth;
  for (const QLabel* title : row_titles_) {
    title_width =
        std::max(title_width, title->fontMetrics().horizontalAdvance(title->text()) + 2 * title->margin() + 4);
  }
  const int shift = title_width - kTitleWidth;
  const int width = kWidth + shift;
  P_Title->setGeometry(0, 0, width, 69);
  for (std::size_t c = 0; c < column_titles_.size(); ++c) {
    column_titles_[c]->setGeometry(kColumns[c].left + shift, kHeaderTop, kColumns[c].width, 18);
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int top = kFirstLineTop + static_cast<int>(i) * kLineStep;
    row_titles_[i]->setGeometry(kTitleLeft, top, title_width, kLineHeight);
    const FrameLineControls& line = lines_[i];
    if (line.priority) line.priority->setGeometry(kColumns[0].left + shift, top, kColumns[0].width, kLineHeight);
    line.data_page->setGeometry(kColumns[1].left + shift, top, kColumns[1].width, kLineHeight);
    line.pgn->setGeometry(kColumns[2].left + shift, top, kColumns[2].width, kLineHeight);
    line.sa->setGeometry(kColumns[3].left + shift, top, kColumns[3].width, kLineHeight);
    line.mnemonic->setGeometry(kColumns[4].left + shift, top, kColumns[4].width, kLineHeight);
  }
  place_button_panel(Btn_OK->parentWidget(), width, kHeight);
  if (size() != QSize(width, kHeight)) ui::fix_size_centered(this, width, kHeight);
}

// New catalogue texts change label widths, so the layout is redone after every text is set.
void TFDefine_Client_SDO::Set_Lang() {
  setWindowTitle(ui::qs(catalogue_.get(379)));
  P_Title->set_description(ui::qs(catalogue_.get(380)));
  for (std::size_t i = 0; i < row_titles_.size(); ++i)
    row_titles_[i]->setText(ui::qs(catalogue_.get(kLines[i].title_index)));
  for (std::size_t c = 0; c < column_titles_.size(); ++c) {
    column_titles_[c]->setText(ui::qs(catalogue_.get(kColumns[c].text_index)));
  }
  Btn_OK->setText(ui::qs(catalogue_.get(391)));
  Btn_Cancel->setText(ui::qs(catalogue_.get(392)));
  place_controls();
}

bool TFDefine_Client_SDO::FormShow() {
  Result<SdoClientTable> table = load_sdo_client_table(active_.files().path(Table::kSdoClient));
  if (!table) {
    ui::error_box(this, ui::qs(table.error().message));
    return false;
  }
  // shown_ is taken from the controls, not from the loaded table, so reject compares two values
  // read the same way and a freshly opened window counts as unchanged.
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].show(table->frames[i]);
  shown_ = read_controls();
  return true;
}

int TFDefine_Client_SDO::open_modal() {
  // The load error has already been shown; the window is then never shown and Rejected is
  // returned.
  if (!FormShow()) return QDialog::Rejected;
  return exec();
}

SdoClientTable TFDefine_Client_SDO::read_controls() const {
  SdoClientTable table;
  for (std::size_t i = 0; i < lines_.size(); ++i) table.frames[i] = lines_[i].read();
  return table;
}

bool TFDefine_Client_SDO::Controllo_dati(const SdoClientTable& table) {
  if (const std::optional<SdoClientFailure> failure = validate_sdo_client_table(table)) {
    ui::error_box(this, ui::qs(failure_text(catalogue_, *failure)));
    return false;
  }
  return true;
}

// A failed check or a failed save shows its box and keeps the window open with the user's entries;
// only a saved table ends in accept.
void TFDefine_Client_SDO::Btn_OKClick() {
  const SdoClientTable table = read_controls();
  if (!Controllo_dati(table)) return;
  if (Status saved = save_sdo_client_table(active_.files().path(Table::kSdoClient), table); !saved) {
    ui::error_box(this, ui::qs(saved.error().message));
    return;
  }
  accept();
}

void TFDefine_Client_SDO::Btn_CancelClick() { reject(); }

// The entries are read again and compared with shown_; may_discard takes that flag and the
// question and decides whether the window closes.
void TFDefine_Client_SDO::reject() {
  if (ui::may_discard(this, read_controls() != shown_, ui::qs(catalogue_.get(kDiscardChangesQuestion))))
    QDialog::reject();
}

}  // namespace brenvale
