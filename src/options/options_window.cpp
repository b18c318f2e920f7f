/*
 * Runs the options dialog, which has a language tab and an internet tab. The constructor places
 * the widgets and connects them. Each showEvent reloads the settings into the widgets and reads
 * the language folder again. The language tab draws pages of sl_languages_ through language_page.
 * A click on a flag or name asks, then loads that language into state_ at once, while
 * state_.settings.language is written only by OK. Cancel rejects without copying the ticks or the
 * chosen language into the settings.
 */
#include "options/options_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/language_list.h"
#include "state/product.h"
#include "ui/button_panel.h"
#include "ui/dialog_frame.h"
#include "ui/link_label.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/title_panel.h"

namespace brenvale {

namespace {

// Flags are scaled into this square, keeping their aspect ratio.
constexpr int kFlagSize = 48;

}  // namespace

TFSoftOptions::TFSoftOptions(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("TFSoftOptions");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  P_Title = new ui::TitlePanel(this);
  PC_Options = ui::named<QTabWidget>(this, "PC_Options");

  // Language page: the language in use, six slot_entries in two columns, the page line and buttons.
  TS_Language = new QWidget;
  TS_Language->setObjectName("TS_Language");
  L_Sel_Lang = ui::named<QLabel>(TS_Language, "L_Sel_Lang");
  L_Sel_Lang->setGeometry(16, 6, 460, 20);
  // Slots fill column by column. Slot k sits in column k / 3 and row k % 3, so k = 4 lands at left
  // 254 and top 78.
  for (int k = 0; k < kLanguagesPerPage; ++k) {
    const int column = k / 3;
    const int row = k % 3;
    const int left = 24 + column * 230;
    const int top = 28 + row * 50;
    // Object names count from 1, matching the 1-based slot passed to LangClick.
    I_L[k] = ui::named<QLabel>(TS_Language, QString("I_L%1").arg(k + 1));
    I_L[k]->setGeometry(left, top, kFlagSize, kFlagSize);
    I_L[k]->setAlignment(Qt::AlignCenter);
    I_L[k]->setCursor(Qt::PointingHandCursor);
    I_L[k]->installEventFilter(this);
    L_L[k] = ui::named<QLabel>(TS_Language, QString("L_L%1").arg(k + 1));
    L_L[k]->setGeometry(left + kFlagSize + 10, top + 14, 160, 20);
    L_L[k]->setCursor(Qt::PointingHandCursor);
    // Both the flag and the name of a slot lead to the same click in eventFilter.
    L_L[k]->installEventFilter(this);
  }
  L_Page_Lang = ui::named<QLabel>(TS_Language, "L_Page_Lang");
  L_Page_Lang->setAlignment(Qt::AlignCenter);
  L_Page_Lang->setGeometry(140, 182, 200, 26);
  Btn_Prev = ui::named<QPushButton>(TS_Language, "Btn_Prev");
  Btn_Prev->setGeometry(16, 180, 100, 28);
  Btn_Next = ui::named<QPushButton>(TS_Language, "Btn_Next");
  Btn_Next->setGeometry(374, 180, 100, 28);

  // Connection page.
  TS_Con_Options = new QWidget;
  TS_Con_Options->setObjectName("TS_Con_Options");
  CB_En_Con = ui::named<QCheckBox>(TS_Con_Options, "CB_En_Con");
  CB_En_Con->setGeometry(16, 16, 440, 22);
  CB_Update = ui::named<QCheckBox>(TS_Con_Options, "CB_Update");
  CB_Update->setGeometry(40, 44, 420, 22);
  Btn_Check_Update = ui::named<QPushButton>(TS_Con_Options, "Btn_Check_Update");
  Btn_Check_Update->setGeometry(16, 84, 220, 32);
  LL_Check_Update = new ui::LinkLabel(TS_Con_Options);
  LL_Check_Update->setObjectName("LL_Check_Update");
  LL_Check_Update->setGeometry(16, 124, 440, 22);
  // Stays hidden until a version check has run.
  LL_Check_Update->hide();

  // The tab titles are set in Set_Lang, so they follow the language.
  PC_Options->addTab(TS_Language, QString());
  PC_Options->addTab(TS_Con_Options, QString());

  const ui::OkCancelPanel buttons = ui::make_ok_cancel_panel(this);
  QWidget* P_Button = buttons.panel;
  Btn_OK = buttons.ok;
  Btn_Cancel = buttons.cancel;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(P_Title);
  auto* middle = new QVBoxLayout;
  middle->setContentsMargins(8, 8, 8, 0);
  middle->addWidget(PC_Options, 1);
  layout->addLayout(middle, 1);
  layout->addWidget(P_Button);

  // Both arrows share one slot, which tells them apart by sender().
  connect(Btn_Prev, &QPushButton::clicked, this, &TFSoftOptions::Btn_NextClick);
  connect(Btn_Next, &QPushButton::clicked, this, &TFSoftOptions::Btn_NextClick);
  // A change to either box recomputes the enabled states.
  connect(CB_En_Con, &QCheckBox::toggled, this, &TFSoftOptions::CB_En_ConClick);
  connect(CB_Update, &QCheckBox::toggled, this, &TFSoftOptions::CB_En_ConClick);
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  ui::fix_size_centered(this, 509, 373);
  // Must be set before Set_Lang, which writes it into L_Sel_Lang.
  language_in_use_ = state_.settings.language;
  Set_Lang();
}

QString TFSoftOptions::text(int index) const { return ui::qs(state_.catalogue.get(index)); }

void TFSoftOptions::Set_Lang() {
  setWindowTitle(text(189));
  P_Title->set_description(text(190));
  PC_Options->setTabText(PC_Options->indexOf(TS_Language), text(191));
  PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), text(192));
  L_Sel_Lang->setText(ui::qs(selected_language_line(state_.catalogue, language_in_use_)));
  // Before the first page is drawn the line reads page 1 of 1; afterwards it keeps the page shown.
  L_Page_Lang->setText(
      page_drawn_ ? ui::qs(language_page_line(state_.catalogue, show_page_, language_page_count(sl_languages_.size())))
                  : ui::qs(language_page_line(state_.catalogue, 1, 1)));
  Btn_Prev->setText(text(196));
  Btn_Next->setText(text(197));
  CB_En_Con->setText(text(198));
  CB_Update->setText(text(199));
  Btn_Check_Update->setText(text(200));
  Btn_OK->setText(text(201));
  Btn_Cancel->setText(text(202));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Read again from the settings on each opening, so a language clicked in an opening that was
  // then cancelled is no longer shown as in use.
  language_in_use_ = state_.settings.language;
  // The folder is read again each time, so files added since the last opening appear. The list
  // always starts at page 1.
  Create_Lang_List();
  // setChecked below emits toggled only when a value changes. The final Update_CheckBox covers the
  // ticks that stayed the same.
  Update_CheckBox();
  // Hides the result left from a previous opening.
  LL_Check_Update->hide();
  PC_Options->setCurrentWidget(TS_Language);
  CB_En_Con->setChecked(state_.settings.enable_internet);
  CB_Update->setChecked(state_.settings.enable_update);
  Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
  sl_languages_ = list_language_files(state_.folders.language());
  show_page_ = 1;
  Update_Lang_Page(show_page_);
}

void TFSoftOptions::Update_Lang_Page(int page) {
  const Catalogue& cat = state_.catalogue;
  const LanguagePage drawn = language_page(sl_languages_.size(), page);
  // From here on, Set_Lang writes the real page line instead of page 1 of 1.
  page_drawn_ = true;
  L_Sel_Lang->setText(ui::qs(selected_language_line(cat, language_in_use_)));
  L_Page_Lang->setText(ui::qs(language_page_line(cat, drawn.page, drawn.page_count)));
  Btn_Prev->setVisible(drawn.prev_visible);
  Btn_Next->setVisible(drawn.next_visible);
  for (std::size_t k = 0; k < drawn.slot_entries.size(); ++k) {
    const auto& entry = drawn.slot_entries[k];
    // A slot past the end of the list hides both its flag and its name.
    if (!entry) {
      I_L[k]->hide();
      L_L[k]->hide();
      continue;
    }
    const std::string language = language_of_file(sl_languages_[*entry]);
    L_L[k]->setText(ui::qs(language));
    L_L[k]->show();
    QPixmap flag;
    // A language without its own picture gets the default flag. If that is missing too, flag stays
    // null.
    if (const auto picture = flag_picture(state_.folders.language(), language)) {
      flag.load(QString::fromStdString(picture->string()));
    }
    // A picture that cannot be decoded is left out like a missing one.
    if (flag.isNull()) {
      I_L[k]->clear();
      I_L[k]->hide();
    } else {
      I_L[k]->setPixmap(flag.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      I_L[k]->show();
    }
  }
}

void TFSoftOptions::Btn_NextClick() {
  // A signal from any other sender only redraws the current page.
  if (sender() == Btn_Next) {
    show_page_ = next_language_page(show_page_, sl_languages_.size());
  } else if (sender() == Btn_Prev) {
    show_page_ = previous_language_page(show_page_);
  }
  Update_Lang_Page(show_page_);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release selects; other buttons and the press pass on to QDialog.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int k = 0; k < kLanguagesPerPage; ++k) {
      if (watched == I_L[k] || watched == L_L[k]) {
        LangClick(k + 1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot) {
  // Uses the same slot-to-entry formula as language_page, with slot counted from 1. For example,
  // slot 1 on page 2 is entry kLanguagesPerPage.
  const long entry = static_cast<long>(kLanguagesPerPage) * (show_page_ - 1) + slot - 1;
  // A click on an empty slot of the last page does nothing.
  if (slot < 1 || slot > kLanguagesPerPage || entry < 0 || entry >= static_cast<long>(sl_languages_.size())) return;
  const std::string chosen = language_of_file(sl_languages_[static_cast<std::size_t>(entry)]);
  // Answering no leaves both the loaded language and the settings unchanged.
  if (!ui::question_box(this, ui::qs(language_question(state_.catalogue, language_in_use_, chosen)))) return;

  // Load the chosen language while keeping the saved name: only OK makes it the saved one.
  const std::string saved = state_.settings.language;
  state_.settings.language = chosen;
  // load_language reads state_.settings.language, which is why the name is swapped in just around
  // this call.
  state_.load_language();
  // A file that vanished since the list was read falls back to English; show what was loaded.
  language_in_use_ = state_.settings.language;
  state_.settings.language = saved;

  // A caller-set hook can retranslate more than this dialog. Without one, only this dialog is
  // retranslated.
  if (change_language_) {
    change_language_();
  } else {
    Set_Lang();
  }
  // Written again after the hook, since only Set_Lang is shown to set this line.
  L_Sel_Lang->setText(ui::qs(selected_language_line(state_.catalogue, language_in_use_)));
}

void TFSoftOptions::CB_En_ConClick() { Update_CheckBox(); }

void TFSoftOptions::Update_CheckBox() {
  const InternetChecks checks = internet_checks(CB_En_Con->isChecked(), CB_Update->isChecked());
  CB_Update->setEnabled(checks.update_enabled);
  Btn_Check_Update->setEnabled(checks.check_button_enabled);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // With no check hook set, the answer counts as not newer.
  const VersionAnswer answer = version_check_ ? version_check_() : VersionAnswer::kNotNewer;
  if (answer == VersionAnswer::kNewer) {
    LL_Check_Update->set_link(text(203), ui::qs(maker_download_page()));
  } else {
    // A missing HTTP library gets its own text, 1230. Any other answer that is not newer shows
    // text 204.
    LL_Check_Update->set_plain(text(answer == VersionAnswer::kNoHttpLibrary ? 1230 : 204));
  }
  LL_Check_Update->show();
}

void TFSoftOptions::Btn_OKClick() {
  // Only here does the language picked in this dialog become the saved setting.
  state_.settings.language = language_in_use_;
  state_.settings.enable_internet = CB_En_Con->isChecked();
  state_.settings.enable_update = CB_Update->isChecked();
  // The caller saves the settings and switches the update check timer on this result.
  accept();
}

}  // namespace brenvale
