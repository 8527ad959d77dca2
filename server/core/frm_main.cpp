/*
 * Brings the data server up in a fixed order, connects its parts and takes them down again.
 * Form__Load runs LoadSteps, where later stages lean on earlier ones: the folders give the log and
 * the store their places, the settings feed the unit table and the ports, and the worker is built
 * on the store, the links and the alert tester before the sockets open. From then on the sockets
 * pass batches of arrivals to the worker, with a function for sending acknowledgements. A RunError
 * during start-up is shown and followed by Form_Unload; Fatal handles failures reported by the
 * worker or met when unit input is switched on again.
 */
#include "frm_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostInfo>
#include <QNetworkInterface>

#include "descriptor_budget.h"
#include "hash_settings.h"
#include "library.h"
#include "list_settings.h"
#include "listen_address.h"
#include "message_sink.h"
#include "run_error.h"
#include "server_time_zone.h"
#include "settings_store.h"
#include "ssid_list.h"
#include "unit_registry.h"
#include "zone_alert_tester.h"

namespace {

constexpr char kTitle[] = "wandorel_server";

// Accepts True or False in either case, or a number: "0" gives false, "-1" and "0.5" give true.
// Other text throws, which during start-up ends the load with the error message.
bool ReadBooleanText(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double number = t.toDouble(&ok);
  if (!ok) throw RunError(kErrTypeMismatch);
  return number != 0;
}

// The machine's own address, as an operator would use it: the sockets are bound to every
// address, which as "0.0.0.0" tells nothing.
QString LocalIPv4() {
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address.toString();
  return QHostAddress(QHostAddress::LocalHost).toString();
}

}  // namespace

frmMain::frmMain(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

frmMain::~frmMain() { Form_Unload(); }

QString frmMain::TickFile() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Alerts/Tick.wav"));
}

// The worker is marked as closing before the message is shown, while the sockets close after it.
// The shell's quit hook comes last, with exit code 1.
void frmMain::Fatal(const QString& message) {
  if (worker_) worker_->Closing = true;
  ShowMessage(message, QString::fromLatin1(kTitle), MsgButtons::Ok, MsgIcon::Critical);
  if (sockets_) sockets_->Close();
  if (hooks_.quit) hooks_.quit(1);
}

bool frmMain::Form__Load() {
  try {
    LoadSteps();
    return true;
  } catch (const RunError& e) {
    ShowMessage(QStringLiteral("Error 822490/%1 in frmMain.Form_Load:\r\n%2").arg(e.Number()).arg(e.Description()),
                QString::fromLatin1(kTitle), MsgButtons::Ok, MsgIcon::Critical);
    // Start-up may have stopped at an early step, so Form_Unload checks each part for null before
    // closing it.
    Form_Unload();
    return false;
  }
}

void frmMain::LoadSteps() {
  // 5. The base page (the links are made now; they read the state below as it is filled in).
  LinkContext context{module1_, units_, logProxy_, this};
  links_ = hooks_.makeLinks ? hooks_.makeLinks(context) : nullptr;
  // Covers a missing factory as well as one that returns null; the steps below use links_ without
  // a check.
  if (!links_) links_ = std::make_unique<NullServerLinks>();
  links_->OpenBasePage();

  // 6. Time zone, taken once.
  const ServerBias bias = ReadServerBias();
  module1_.TotalBias = bias.totalBias;
  module1_.BiasText = bias.biasText;

  // 7. Folders; then the data folder is brought back to a whole state before anything else.
  const QString common = Library::GetSpecialFolder(Library::kCommonAppData);
  if (common.isEmpty()) throw RunError(kErrPathNotFound);
  Library::MakeDirServer(common + QStringLiteral("/wandorel"));
  Library::MakeDirServer(common + QStringLiteral("/wandorel/Data"));
  Library::MakeDirServer(common + QStringLiteral("/wandorel/LogFiles"));
  module1_.LogFile = common + QStringLiteral("/wandorel/LogFiles/LogFile.txt");
  module1_.DataFolder = common + QStringLiteral("/wandorel/Data/");
  const int totalBias = module1_.TotalBias;
  // The log is set up before recovery runs, since until then the proxy discards the lines given to
  // it. The bias is captured by value, so log times keep the one read at start-up.
  logProxy_.file = std::make_unique<LogFile>(module1_.LogFile, [totalBias] { return LocalTime::LocalNow(totalBias); });
  store_ = std::make_unique<DataStore>(module1_.DataFolder);
  // The note is a copy because WriteToLog takes a reference it may change.
  for (QString note : store_->Recover()) logProxy_.WriteToLog(note);

  // 10. Hotspot lists.
  LoadSSIDs();

  // 11. Settings.
  module1_.Keys = Hash::KeysFromSettings();
  units_.UnitList = Library::GetStartup(QStringLiteral("Mobile Units"), QString());
  module1_.ListenAddress = ReadListenAddress(logProxy_);
  reportFresh_ = ReadBooleanText(Library::GetStartup(QStringLiteral("ReportFresh"), QStringLiteral("False")));
  module1_.IsMiles = Library::GetStartup(QStringLiteral("Unit of Measure"), QStringLiteral("0")) == QLatin1String("0");
  // Compared exactly, unlike ReportFresh: "true" or "-1" counts as off here and raises no error.
  // mPopSound_Click saves the same spelling.
  const bool serverSound =
      Library::GetStartup(QStringLiteral("Server Sound"), QStringLiteral("False")) == QLatin1String("True");

  // 12. Units.
  const QString dataFolder = module1_.DataFolder;
  units_ = UnitRegistry::Register(units_.UnitList, module1_.Keys,
                                  [&dataFolder](const QString& id) { Library::MakeDirServer(dataFolder + id); });

  // 13. Relay.
  links_->StartRelay();

  // 14. Display ports.
  bool ok = false;
  module1_.PortBase = Library::GetStartup(QStringLiteral("PortBase"), QStringLiteral("18801")).trimmed().toInt(&ok);
  if (!ok) throw RunError(kErrTypeMismatch);
  links_->ListenDisplay();

  // 15. Unit sockets, one per "~" of the list.
  module1_.UnitCount = UnitRegistry::SocketCount(units_.UnitList);
  const QString zoneFile = common + QStringLiteral("/wandorel/ZoneMenus.txt");
  alerts_ = hooks_.makeAlerts ? hooks_.makeAlerts(zoneFile) : std::make_unique<ZoneAlertTester>(zoneFile);
  // The store, the links and the alert tester are dereferenced here, so they must exist before the
  // worker is made.
  WorkerSetup setup{module1_, units_, reportFresh_, *store_, logProxy_, *links_, *alerts_, {}, {}, {}, {}, {}, {}};
  setup.beep = hooks_.beep;
  setup.notice =
      hooks_.notice ? hooks_.notice : [](const QString& text) { ShowMessage(text, QString::fromLatin1(kTitle)); };
  setup.fatal = [this](const QString& message) { Fatal(message); };
  setup.tick = hooks_.tick;
  worker_ = std::make_unique<PacketWorker>(setup);
  worker_->ServerSound = serverSound;
  // The sockets' callback keeps this plain pointer. The member sockets_ is declared after worker_
  // and so is destroyed first, which keeps the pointer valid for as long as the callback exists.
  PacketWorker* worker = worker_.get();
  sockets_ =
      std::make_unique<UnitSockets>(module1_.PortBase, module1_.ListenAddress,
                                    [worker](const std::vector<UnitArrival>& batch, const UnitSockets::SendAcks& send) {
                                      worker->DataArrival(batch, send);
                                    });
  sockets_->caption = hooks_.caption;
  // Opened before the held-file limit is worked out, because HeldFiles counts the descriptors in
  // use at that moment.
  sockets_->Open(module1_.UnitCount);
  // The data files kept open get what the descriptor limit leaves after the sockets.
  store_->SetHeldFileLimit(DescriptorBudget::HeldFiles(DataStore::kMaxHeldFiles));

  // 16. Caption.
  if (hooks_.caption && module1_.UnitCount > 0) {
    // Shows the port of the first unit socket, so this comes after Open and is skipped when there
    // are no units.
    hooks_.caption(QStringLiteral("Local Host = %1 (%2), Local Port = %3")
                       .arg(QHostInfo::localHostName(), LocalIPv4())
                       .arg(sockets_->LocalPort(1)));
  }

  // 18. Alert address and the test mail.
  module1_.AlertAddress =
      Library::GetStartup(QStringLiteral("Email/Text Address"), QString::fromLatin1(kNoRecipientAddress));
  if (module1_.AlertAddress != QLatin1String(kNoRecipientAddress))
    links_->Mail().QueueMail(module1_.AlertAddress, QStringLiteral("Wandorel_Alert_Test"),
                             QStringLiteral("Wandorel_server_starting"));
}

void frmMain::LoadSSIDs() {
  const QString mode = Library::GetStartup(QStringLiteral("SSID_List_Mode"), QStringLiteral("Permitted"));
  const QStringList names = ParseSSIDs(Library::GetStartup(QStringLiteral("SSIDs"), QString()));
  QList<SecureHotspot> secure;
  // A key sealed on another machine cannot be opened here: the entry goes out without it.
  for (const SecureSSID& entry : ParseSecureSSIDs(Library::GetStartup(QStringLiteral("SecureSSIDs"), QString())))
    secure.append(SecureHotspot{entry.name, entry.protocol, entry.keyReadable ? entry.key : QString()});
  module1_.SSIDList = BuildSSIDList(mode, names, secure);
}

// Runs again from the destructor after a failed start-up, so closing must bear repeating. Intake
// stops before the links close, as the worker was set up with them.
void frmMain::Form_Unload() {
  if (worker_) worker_->Closing = true;
  if (sockets_) sockets_->Close();
  if (links_) links_->Close();
}

void frmMain::mPopEnableMUs_Click() {
  // The choice flips even when there are no sockets yet; then nothing is opened or closed.
  unitInput_ = !unitInput_;
  if (!sockets_) return;
  if (unitInput_) {
    try {
      sockets_->Open(module1_.UnitCount);
    } catch (const RunError& e) {
      // No Form__Load is waiting to catch the error here, so a failed reopening ends the program
      // through Fatal.
      Fatal(e.Description());
    }
  } else {
    sockets_->Close();
  }
}

void frmMain::mPopSound_Click() {
  if (!worker_) return;
  worker_->ServerSound = !worker_->ServerSound;
  Library::SaveStartup(QStringLiteral("Server Sound"),
                       worker_->ServerSound ? QStringLiteral("True") : QStringLiteral("False"));
}
