#include "platform/qt_desk_settings.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace tavrin {
namespace {

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

const QString kFolderKey = QStringLiteral("LastLogin/DataFolder");
const QString kPersonKey = QStringLiteral("LastLogin/Person");

}  // namespace

// One file of its own, in the configuration folder of the platform (which the
// window tests point at a folder of their own).
QString DeskSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tavrin/desk.conf");
}

std::string LastLoginKey(const std::string& folder) {
  const QSettings s(DeskSettingsPath(), QSettings::IniFormat);
  // Byte arrays keep names and folders byte for byte, whatever their code page.
  if (s.value(kFolderKey).toByteArray() != Bytes(folder)) return {};
  return s.value(kPersonKey).toByteArray().toStdString();
}

void RememberLastLogin(const std::string& folder, std::string_view personKey) {
  QSettings s(DeskSettingsPath(), QSettings::IniFormat);
  s.setValue(kFolderKey, Bytes(folder));
  s.setValue(kPersonKey, Bytes(personKey));
  s.sync();
}

}  // namespace tavrin
