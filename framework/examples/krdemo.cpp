// An example program on the Kr framework: a main window whose side bar and menu come from a
// command module, a child window with two frames, a wizard, messages and the about box.

#include "framework/commands/KrAttCommands.h"
#include "framework/commands/dmKrAttivazioni.h"
#include "framework/forms/KrApplication.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/fmKrChildGen.h"
#include "framework/forms/fmKrMDIMain.h"
#include "framework/forms/fmKrWizard.h"
#include "framework/forms/frKrVuoto.h"
#include "framework/params/KrRootFolder.h"

#include "platform/widgets/imagelist.h"
#include "platform/widgets/sidebar.h"

#include <QCommandLineParser>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class TfmDemoClasse : public TfmKrChildBase {
public:
    // A child window whose two frames are stacked vertically: a grades table over a notes box.
    explicit TfmDemoClasse(QWidget* owner) : TfmKrChildBase(owner) {
        setWindowTitle(QStringLiteral("Classe 3A - Primo periodo"));
        auto* layout = new QVBoxLayout(paMain);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* voti = new TfrKrBase(paMain);
        voti->SetHint(QStringLiteral("Voti"));
        voti->Tag = 1;
        // Adds a text-only action to the grades frame's tool bar; nothing is connected to it here.
        voti->xoaCustom->addAction(QStringLiteral("Salva griglia"));
        auto* grid = new QTableWidget(4, 4, voti->paMain);
        grid->setHorizontalHeaderLabels({QStringLiteral("Italiano"), QStringLiteral("Matematica"),
                                         QStringLiteral("Inglese"), QStringLiteral("Media")});
        const char* names[] = {"Bianchi Anna", "Esposito Luca", "Rossi Marco", "Verdi Sara"};
        // Each row holds three grades, and column 3 shows their mean with two decimals. For
        // example, Bianchi 7+8+6 = 21 gives 21/3 = 7.00, and Rossi 8+9+8 = 25 gives 8.33. sum is a
        // double, so the division is not an integer division.
        const int grades[4][3] = {{7, 8, 6}, {6, 5, 7}, {8, 9, 8}, {5, 6, 6}};
        for (int r = 0; r < 4; ++r) {
            // The student names go in the vertical header, so the four columns hold only the
            // subjects and the mean.
            grid->setVerticalHeaderItem(r, new QTableWidgetItem(QString::fromUtf8(names[r])));
            double sum = 0;
            for (int c = 0; c < 3; ++c) {
                grid->setItem(r, c, new QTableWidgetItem(QString::number(grades[r][c])));
                sum += grades[r][c];
            }
            grid->setItem(r, 3, new QTableWidgetItem(QString::number(sum / 3, 'f', 2)));
        }
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        (new QVBoxLayout(voti->paMain))->addWidget(grid);
        auto* note = new TfrKrGen(paMain);
        note->SetHint(QStringLiteral("Note"));
        note->Tag = 2;
        auto* text = new QTextEdit(note->paMain);
        text->setPlainText(QStringLiteral("Andamento della classe regolare."));
        (new QVBoxLayout(note->paMain))->addWidget(text);
        // Stretch factors 3 and 1 give the grades frame three quarters of the spare height.
        layout->addWidget(voti, 3);
        layout->addWidget(note, 1);
        resize(520, 300);
    }
};

class TfmDemoWizard : public TfmKrWizard {
public:
    explicit TfmDemoWizard(QWidget* owner) : TfmKrWizard(owner) {
        setWindowTitle(QStringLiteral("Parametri"));
        // Each step name is used both in the page's label and as the page title.
        for (const char* step : {"Scelta della classe", "Periodo", "Conferma"}) {
            auto* page = new QLabel(QStringLiteral("Passo: ") + QString::fromUtf8(step));
            AddPage(page, QString::fromUtf8(step));
        }
        resize(420, 240);
    }
};

class TdmDemoAttivazioni : public TdmKrAttivazioni {
public:
    // A command module with three pages ordered 0, 1 and 2, holding two form commands, two plain
    // commands, a modal form command and a shell command. The form commands name their class by
    // the string that main registers with KrRegisterForm.
    explicit TdmDemoAttivazioni(QObject* owner = nullptr) : TdmKrAttivazioni(owner) {
        xpgVal = page("xpgVal", "Valutazione", 0);
        xpgScambio = page("xpgScambio", "Scambio dati", 1);
        xpgUtil = page("xpgUtil", "Utilità", 2);

        xafCarCls = form("xafCarCls", "Intera classe", 0, "TfmDemoClasse", xpgVal);
        // In screenshot mode, main executes this command twice before tiling the windows.
        xafCarCls->SetMultipleInstance(true);
        // Opens the same form class as xafCarCls under another caption and image.
        xafDati = form("xafDati", "Dati anagrafici", 1, "TfmDemoClasse", xpgVal);
        xacImport = component("xacImport", "Importa", 3, xpgScambio);
        xacExport = component("xacExport", "Esporta", 4, xpgScambio);
        xafPar = form("xafPar", "Parametri", 5, "TfmDemoWizard", xpgUtil);
        xafPar->ModalForm = true;
        // Built by hand because the helpers below cover only pages, forms and components. It names
        // the file "tav" in BinFolder() and sits on the Utilità page with image 2.
        xasStatistiche = new TKrAttShell(this);
        xasStatistiche->setObjectName(QStringLiteral("xasStatistiche"));
        xasStatistiche->SetCaption(QStringLiteral("Statistiche"));
        xasStatistiche->SetImageIndex(2);
        xasStatistiche->SetDirectory(BinFolder());
        xasStatistiche->SetFileName(QStringLiteral("tav"));
        xasStatistiche->SetParentPage(xpgUtil);

        // A single handler serves both components, and it reads the caption from the sender.
        // Importa, for example, shows Comando "Importa" eseguito.
        auto say = [](TKrCustomAtt* sender) {
            KrMsgDlg(QStringLiteral("Comando \"%1\" eseguito.").arg(sender->Caption()), kmInformazione);
        };
        xacImport->OnExecute = say;
        xacExport->OnExecute = say;
    }

    TKrApgPage* xpgVal;
    TKrApgPage* xpgScambio;
    TKrApgPage* xpgUtil;
    TKrAttForm* xafCarCls;
    TKrAttForm* xafDati;
    TKrAttComponent* xacImport;
    TKrAttComponent* xacExport;
    TKrAttForm* xafPar;
    TKrAttShell* xasStatistiche;

private:
    // Each helper creates its object with the module as QObject parent, so the module owns every
    // page and command it makes.
    TKrApgPage* page(const char* name, const char* caption, int order) {
        auto* p = new TKrApgPage(this);
        p->setObjectName(QString::fromUtf8(name));
        p->SetCaption(QString::fromUtf8(caption));
        p->SetOrder(order);
        return p;
    }
    TKrAttForm* form(const char* name, const char* caption, int image, const char* cls, TKrApgPage* parent) {
        auto* c = new TKrAttForm(this);
        c->setObjectName(QString::fromUtf8(name));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetImageIndex(image);
        c->ClasseForm = QString::fromUtf8(cls);
        c->SetParentPage(parent);
        return c;
    }
    TKrAttComponent* component(const char* name, const char* caption, int image, TKrApgPage* parent) {
        auto* c = new TKrAttComponent(this);
        c->setObjectName(QString::fromUtf8(name));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetImageIndex(image);
        c->SetParentPage(parent);
        return c;
    }
};

class TfmDemoMain : public TfmKrMDIMain {
public:
    // secSleep goes straight to the base window; main passes 0 in screenshot mode and 2 otherwise.
    TfmDemoMain(TdmDemoAttivazioni* module, int secSleep) : TfmKrMDIMain(nullptr, secSleep), m_module(module) {
        setWindowTitle(QStringLiteral("Esempio Kr"));
        lkMain->AreaType = xayAlunni;
        // Appended in this order. The module's commands use image indexes 0 to 5 (Importa 3,
        // Esporta 4, Parametri 5), and these line up with this order when the list starts empty.
        for (const char* name :
             {"CARPERCLS", "DATIANAGRAFICI", "PERCORSO", "IMPORT", "EXPORT", "PARAMETRI", "UPDNRALU"})
            KrAddImage(*ilLargeImages, KrLibraryBitmap(QString::fromUtf8(name)));
        // Initial widths: 140 for the side bar and 900 for the work area.
        m_splitter->setSizes({140, 900});
        m_module->SetBarControl(olbMain);
        AddStatusPanel(300);
        AddStatusPanel(200);
        AddStatusPanel(100);
        // The texts are picked by the index the provider receives, so that index must lie between
        // 0 and 3. Index 0 gets an empty text.
        StatusProvider = [](QLabel* panel, int index) {
            const char* texts[] = {"", "Classe: 3A", "Sessione: Primo periodo", "A.S.: 2025/26"};
            panel->setText(QString::fromUtf8(texts[index]));
        };
    }

    void Activate() override {
        TfmKrMDIMain::Activate();
        // Activate runs more than once (main calls it again in screenshot mode), and m_built keeps
        // the bar from being built twice.
        if (!m_built) {
            m_built = true;
            m_module->BuildBar();
            // Opens the first group when the bar has any, so a group is showing at start.
            if (!olbMain->groups().isEmpty())
                olbMain->setActiveGroup(olbMain->groups().first());
            UpdateStatusPanels();
            // Set after UpdateStatusPanels has filled the panels, so the first panel shows
            // "Pronto".
            StatusPanels().first()->setText(QStringLiteral("Pronto"));
        }
    }

private:
    TdmDemoAttivazioni* m_module;
    bool m_built = false;
};

} // namespace

int main(int argc, char** argv) {
    TKrApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Esempio Kr"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption registry(QStringLiteral("registro"), QStringLiteral("File del registro con la cartella radice."),
                                QStringLiteral("file"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Salva l'immagine della finestra ed esce."), QStringLiteral("png"));
    parser.addOption(registry);
    parser.addOption(screenshot);
    parser.process(app);
    // The registry file is set before any form or command is created.
    if (parser.isSet(registry))
        KrSetRegistryFile(parser.value(registry));

    KrVersionBlock version;
    version.ProductName = QStringLiteral("Esempio Kr");
    version.FileVersion = QStringLiteral("1.0.0.1");
    version.LegalCopyright = QStringLiteral("Esempio del framework Kr");
    KrSetVersionBlock(version);
    // These names must match the ClasseForm strings the command module uses.
    KrRegisterForm<TfmDemoClasse>(QStringLiteral("TfmDemoClasse"));
    KrRegisterForm<TfmDemoWizard>(QStringLiteral("TfmDemoWizard"));

    const bool shot = parser.isSet(screenshot);
    // module is declared before main, so it is destroyed after the window that shows its bar.
    TdmDemoAttivazioni module;
    TfmDemoMain main(&module, shot ? 0 : 2);
    main.resize(1024, 640);
    main.show();
    // The first Activate is called explicitly, which builds the bar before the event loop or the
    // screenshot.
    main.Activate();
    if (!shot)
        return app.exec();

    // Two executions open two child windows, which TileVertically then arranges side by side.
    module.xafCarCls->Execute();
    module.xafCarCls->Execute();
    main.TileVertically();
    main.Activate();
    // Pending layout and paint events are handled before grabbing, so the image shows the tiled
    // windows.
    QCoreApplication::processEvents();
    const bool saved = main.grab().save(parser.value(screenshot));
    // The exit status is 0 when the PNG was written and 1 when saving failed.
    return saved ? 0 : 1;
}
