/*
 * Shows the byte map of the open configuration as rows of buttons, one row per frame, with receive
 * frames first and transmit frames after. FormShow reads the map with map_configuration into map_,
 * and Show_Map rebuilds the whole scroll content from it. Set_Lang also rebuilds the content once
 * it exists, so the headings follow the language. Each byte button carries its frame row, byte
 * number and direction as properties, and Byte_Click uses them to find the frame again in map_ and
 * name the byte's users. When open_window_ is set, clicking a used byte opens the window of its
 * first user and then reads the map again.
 */
#include "report/mapping_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/message_box.h"
#include "ui/title_panel.h"

namespace brenvale {

namespace {

// Catalogue indices of the window's texts. kByteText and kOfFrameText are joined around the byte
// and frame numbers in the selection line.
constexpr int kTitleText = 1312;
constexpr int kReceiveHeading = 1313;
constexpr int kTransmitHeading = 1314;
constexpr int kHintText = 1315;
constexpr int kUnusedText = 1316;
constexpr int kCloseText = 1317;
constexpr int kByteText = 1318;
constexpr int kOfFrameText = 1319;
// Buttons per grid line. Longer frames wrap: byte 17 goes to grid row (17 − 1) / 16 = 1, column 0.
constexpr int kBytesPerRow = 16;

}  // namespace

// Builds only the fixed controls. The map content is made later by Show_Map after FormShow, so
// content_ stays null until then.
TFMapping::TFMapping(AppState& state, QWidget* parent)
    : QDialog(parent), catalogue_(state.catalogue), active_(state.active) {
  setObjectName("TFMapping");
  resize(760, 560);
  auto* layout = new QVBoxLayout(this);
  P_Title = new ui::TitlePanel(this);
  P_Title->setObjectName("P_Title");
  layout->addWidget(P_Title);
  L_Hint = new QLabel(this);
  L_Hint->setObjectName("L_Hint");
  layout->addWidget(L_Hint);
  sga = new QScrollArea(this);
  sga->setObjectName("sga");
  sga->setWidgetResizable(true);
  layout->addWidget(sga, 1);
  L_Selected = new QLabel(this);
  L_Selected->setObjectName("L_Selected");
  L_Selected->setWordWrap(true);
  layout->addWidget(L_Selected);
  Btn_Close = new QPushButton(this);
  Btn_Close->setObjectName("Btn_Close");
  layout->addWidget(Btn_Close, 0, Qt::AlignRight);
  connect(Btn_Close, &QPushButton::clicked, this, &TFMapping::Btn_CloseClick);
  // No map exists yet and content_ is null here, so this sets only the fixed texts.
  Set_Lang();
}

void TFMapping::Set_Lang() {
  const auto text = [&](int index) { return ui::qs(catalogue_.get(index)); };
  setWindowTitle(text(kTitleText));
  P_Title->set_description(text(kTitleText));
  L_Hint->setText(text(kHintText));
  Btn_Close->setText(text(kCloseText));
  // Show_Map takes its headings from the catalogue, so after a language change the content is
  // rebuilt. Before the first FormShow there is nothing to rebuild.
  if (content_ != nullptr) Show_Map();
}

bool TFMapping::FormShow() {
  // On a read error map_ keeps what it held before, and the window is not opened.
  Result<ConfigurationMap> map = map_configuration(active_.files());
  if (!map) {
    ui::error_box(this, ui::qs(map.error().message));
    return false;
  }
  map_ = std::move(*map);
  Show_Map();
  return true;
}

int TFMapping::open_modal() {
  // Clears the selection line so that a reopened window does not name a byte of an older map.
  L_Selected->clear();
  if (!FormShow()) return QDialog::Rejected;
  return exec();
}

void TFMapping::Show_Map() {
  // A new content widget on every call; the buttons are made again from map_, so their properties
  // always match the map they show.
  content_ = new QWidget;
  rows_ = new QVBoxLayout(content_);
  auto* heading = new QLabel(ui::qs(catalogue_.get(kReceiveHeading)), content_);
  heading->setStyleSheet("font-weight: bold");
  rows_->addWidget(heading);
  // 'R' and 'T' go into the button object names, so receive and transmit buttons with the same row
  // and byte stay distinct.
  add_frames(map_.receive_frames, 'R');
  heading = new QLabel(ui::qs(catalogue_.get(kTransmitHeading)), content_);
  heading->setStyleSheet("font-weight: bold");
  rows_->addWidget(heading);
  add_frames(map_.transmit_frames, 'T');
  rows_->addStretch(1);
  sga->setWidget(content_);  // the scroll area deletes the previous content
}

void TFMapping::add_frames(const std::vector<FrameMap>& frames, char side) {
  for (const FrameMap& frame : frames) {
    // The caption is the row, then pgn, data_page and source_address separated by " / ", then the
    // mnemonic after two spaces when there is one.
    std::string title = std::to_string(frame.row) + ": " + frame.pgn + " / " + frame.data_page + " / " +
                        frame.source_address + (frame.mnemonic.empty() ? "" : "  " + frame.mnemonic);
    rows_->addWidget(new QLabel(ui::qs(title), content_));
    auto* bytes = new QWidget(content_);
    auto* grid = new QGridLayout(bytes);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    // Bytes are numbered from 1 to length. A length of zero or less gives a caption with no
    // buttons.
    for (int b = 1; b <= frame.length; ++b) {
      auto* button = new QPushButton(QString::number(b), bytes);
      button->setObjectName(QString("Byte_%1%2_%3").arg(side).arg(frame.row).arg(b));
      button->setFixedSize(34, 24);
      // A byte with no user gets a dashed border instead of a solid one. The fill colour comes
      // from byte_colour.
      const bool unused = frame.users_of(b).empty();
      button->setStyleSheet(
          QString("background: %1; border: 1px %2 #555").arg(byte_colour(frame, b), unused ? "dashed" : "solid"));
      std::string tip;
      // users_of gives indexes into frame.users. Each user of the byte goes on its own line of the
      // tooltip.
      for (const int u : frame.users_of(b)) {
        tip += (tip.empty() ? "" : "\n") + map_user_with_signals(frame.users[static_cast<std::size_t>(u)]);
      }
      button->setToolTip(ui::qs(tip));
      // Byte_Click finds the frame and byte again through these three properties alone.
      button->setProperty("frame", frame.row);
      button->setProperty("byte", b);
      button->setProperty("receive", frame.receive);
      connect(button, &QPushButton::clicked, this, &TFMapping::Byte_Click);
      grid->addWidget(button, (b - 1) / kBytesPerRow, (b - 1) % kBytesPerRow);
    }
    // The empty column after the last button takes the spare width, which keeps the buttons packed
    // to the left.
    grid->setColumnStretch(kBytesPerRow, 1);
    rows_->addWidget(bytes);
  }
}

void TFMapping::Byte_Click() {
  // sender() is null when the slot is called directly rather than by a signal.
  const QObject* button = sender();
  if (button == nullptr) return;
  const bool receive = button->property("receive").toBool();
  const int row = button->property("frame").toInt();
  const int byte = button->property("byte").toInt();
  const std::vector<FrameMap>& frames = receive ? map_.receive_frames : map_.transmit_frames;
  // The frame's row is treated as its 1-based position in its list. A row outside the list is
  // ignored.
  if (row < 1 || row > static_cast<int>(frames.size())) return;
  const FrameMap& frame = frames[static_cast<std::size_t>(row) - 1];
  const std::vector<int> users = frame.users_of(byte);
  std::string names;
  for (const int u : users) {
    const MapUser& user = frame.users[static_cast<std::size_t>(u)];
    names += (names.empty() ? "" : ", ") + map_user_with_signals(user) +
             (user.mnemonic.empty() ? "" : " (" + user.mnemonic + ")");
  }
  // A byte with no user is named with the catalogue's unused text instead.
  if (names.empty()) names = catalogue_.get(kUnusedText);
  // The selection line is: byte text, byte number, of-frame text, row, ": ", then the names joined
  // by ", ".
  L_Selected->setText(ui::qs(catalogue_.get(kByteText) + std::to_string(byte) + catalogue_.get(kOfFrameText) +
                             std::to_string(row) + ": " + names));
  // For an unused byte, or when no window opener is set, the click only updates the selection
  // line.
  if (users.empty() || !open_window_) return;
  // Only the first user's kind decides which window opens.
  open_window_(frame.users[static_cast<std::size_t>(users.front())].kind);
  // The window may have saved: show what the tables say now.
  const QString selected = L_Selected->text();
  // The selection line is put back only when the map is read again successfully; on failure an
  // error box has shown and the old map stays.
  if (FormShow()) L_Selected->setText(selected);
}

// Closing always rejects, so open_modal returns Rejected when the window is closed this way.
void TFMapping::Btn_CloseClick() { reject(); }

}  // namespace brenvale
