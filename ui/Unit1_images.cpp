// The icons of the commands and menu items, from the window's image list.
#include "ui/Unit1.h"

#include "platform/Icons.h"

#include <QAction>

// Pairs each action with an image-list index and gives it that icon. Several actions share an
// image, for example imgErase, imgSaveAs, and imgDelete three times.
void TForm1::assignImages()
{
    const struct {
        QAction *item;
        int image;
    } images[] = {
        {BTN_NEW, imgNew},
        {mnu_Erase, imgErase},
        {Effacer1, imgErase},
        {btn_saveAS, imgSaveAs},
        {Enregistrerlemessagesous2, imgSaveAs},
        {BTN_SAVE, imgSave},
        {Enregistrer1, imgSave},
        {BTN_COPY, imgCopyMessage},
        {INI_SAVE, imgSaveSettings},
        {FichierFileExit1, imgQuit},
        {Quitter1, imgQuit},
        {EditionEditCut1, imgCut},
        {EditionEditCopy1, imgCopy},
        {EditionEditPaste1, imgPaste},
        {EditionEditSelectAll1, imgSelectAll},
        {FormatRichEditBold1, imgBold},
        {FormatRichEditItalic1, imgItalic},
        {FormatRichEditUnderline1, imgUnderline},
        {FormatRichEditStrikeOut1, imgStrikeOut},
        {FormatRichEditBullets1, imgBullets},
        {FormatRichEditAlignLeft1, imgAlignLeft},
        {FormatRichEditAlignRight1, imgAlignRight},
        {FormatRichEditAlignCenter1, imgAlignCenter},
        {Rafraichir1, imgRefresh},
        {Supprimer1, imgDelete},
        {Explorer, imgExplorer},
        {Supprimertouselsstyles1, imgRemoveStyles},
        {InsrerunemarquedInsertion1, imgInsertMark},
        {Insrerunboitedesaisie1, imgInsertBox},
        {Insreruenbotedesaisieavecvaleurpardfaut1, imgInsertBoxDefault},
        {InsertNumero, imgInsertFile},
        {AjouteNumero, imgAppendFile},
        {Insrer1, imgInsertPhrase},
        {Supprimer2, imgDelete},
        {Supprimer3, imgDelete},
        {Purger1, imgPurge},
        {Restaurer1, imgRestore},
        {rier1, imgSort},
        {Pourinsreruntexte1, imgHelp},
    };
    // Null entries are skipped, so an action that does not exist yet keeps no icon rather than
    // crashing the loop.
    for (const auto &entry : images)
        if (entry.item)
            entry.item->setIcon(ImageListIcon(entry.image));
}
