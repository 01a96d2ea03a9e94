<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>ChartFile</name>
    <message>
        <source>This is not a Corvanel chart file.</source>
        <translation>Ce fichier n&apos;est pas un graphique Corvanel.</translation>
    </message>
    <message>
        <source>This chart file was written by a newer version of the program.</source>
        <translation>Ce fichier graphique a été écrit par une version plus récente du programme.</translation>
    </message>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
    <message>
        <source>Cannot read the file %1.</source>
        <translation>Impossible de lire le fichier %1.</translation>
    </message>
</context>
<context>
    <name>GridWriter</name>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
    <message>
        <source>The table is too large for an Excel workbook.</source>
        <translation>Le tableau est trop grand pour un classeur Excel.</translation>
    </message>
    <message>
        <source>A cell holds more text than an Excel workbook can hold; save the table in another format.</source>
        <translation>Une cellule contient plus de texte qu&apos;un classeur Excel ne peut en contenir ; enregistrez le tableau dans un autre format.</translation>
    </message>
</context>
<context>
    <name>JpegWriter</name>
    <message>
        <source>The picture is empty.</source>
        <translation>L&apos;image est vide.</translation>
    </message>
    <message>
        <source>Error writing the JPEG picture.</source>
        <translation>Erreur d&apos;écriture de l&apos;image JPEG.</translation>
    </message>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
</context>
<context>
    <name>NewProject</name>
    <message>
        <source>Variable name already exists</source>
        <translation>Ce nom de variable existe déjà</translation>
    </message>
    <message>
        <source>Variable name contains illegal characters</source>
        <translation>Le nom de variable contient des caractères interdits</translation>
    </message>
    <message>
        <source> is a reserved word. Please use another name!</source>
        <translation> est un mot réservé. Veuillez choisir un autre nom !</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The project %1 cannot be replaced: %2</source>
        <translation>Le projet %1 ne peut pas être remplacé : %2</translation>
    </message>
    <message>
        <source>Cannot write in the folder %1.</source>
        <translation>Impossible d&apos;écrire dans le dossier %1.</translation>
    </message>
    <message>
        <source>The file %1 cannot be replaced.</source>
        <translation>Le fichier %1 ne peut pas être remplacé.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written.</source>
        <translation>Le fichier %1 ne peut pas être écrit.</translation>
    </message>
</context>
<context>
    <name>OutputServices</name>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
    <message>
        <source>ASCII file (*.txt)</source>
        <translation>Fichier ASCII (*.txt)</translation>
    </message>
    <message>
        <source>Tab delimited (*.tab)</source>
        <translation>Délimité par tabulations (*.tab)</translation>
    </message>
    <message>
        <source>Comma delimited (*.csv)</source>
        <translation>Délimité par virgules (*.csv)</translation>
    </message>
    <message>
        <source>HTML file (*.htm;*.html)</source>
        <translation>Fichier HTML (*.htm;*.html)</translation>
    </message>
    <message>
        <source>Excel (*.xlsx)</source>
        <translation>Excel (*.xlsx)</translation>
    </message>
    <message>
        <source>Corvanel Chart (*.LXX)</source>
        <translation>Graphique Corvanel (*.LXX)</translation>
    </message>
    <message>
        <source>Windows Bitmap (*.BMP)</source>
        <translation>Image bitmap Windows (*.BMP)</translation>
    </message>
    <message>
        <source>Scalable Vector Graphics (*.SVG)</source>
        <translation>Graphique vectoriel SVG (*.SVG)</translation>
    </message>
    <message>
        <source>PDF document (*.PDF)</source>
        <translation>Document PDF (*.PDF)</translation>
    </message>
    <message>
        <source>PNG file (*.PNG)</source>
        <translation>Fichier PNG (*.PNG)</translation>
    </message>
    <message>
        <source>JPeg file (*.JPG)</source>
        <translation>Fichier JPEG (*.JPG)</translation>
    </message>
    <message>
        <source>Portable Network Graphic (*.png)</source>
        <translation>Image PNG (*.png)</translation>
    </message>
    <message>
        <source>Windows Bitmap (*.bmp)</source>
        <translation>Image bitmap Windows (*.bmp)</translation>
    </message>
    <message>
        <source>JPEG (*.jpg)</source>
        <translation>JPEG (*.jpg)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer ?</translation>
    </message>
    <message>
        <source>Print title</source>
        <translation>Titre de l&apos;impression</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titre :</translation>
    </message>
    <message>
        <source>Save chart</source>
        <translation>Enregistrer le graphique</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Enregistrer l&apos;image</translation>
    </message>
</context>
<context>
    <name>PngWriter</name>
    <message>
        <source>Error Writing PNG File!</source>
        <translation>Erreur d&apos;écriture du fichier PNG !</translation>
    </message>
    <message>
        <source>Error Opening File </source>
        <translation>Erreur d&apos;ouverture du fichier </translation>
    </message>
</context>
<context>
    <name>TNewUserDlg</name>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Marron</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Bleu marine</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Sarcelle</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Argent</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Vert clair</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Blanc</translation>
    </message>
</context>
<context>
    <name>TProjectProp</name>
    <message>
        <source>Add or delete cases</source>
        <translation>Ajouter ou supprimer des cas</translation>
    </message>
    <message>
        <source>Add or delete variables &amp;&amp; documents</source>
        <translation>Ajouter ou supprimer des variables et des documents</translation>
    </message>
    <message>
        <source>Modify documents</source>
        <translation>Modifier les documents</translation>
    </message>
    <message>
        <source>Coding features</source>
        <translation>Fonctions de codage</translation>
    </message>
    <message>
        <source>Modify codebook</source>
        <translation>Modifier la liste des codes</translation>
    </message>
    <message>
        <source>Assign/remove codings</source>
        <translation>Attribuer/retirer des codages</translation>
    </message>
    <message>
        <source>View other users&apos; codings</source>
        <translation>Voir les codages des autres utilisateurs</translation>
    </message>
    <message>
        <source>Coding retrieval &amp;&amp; analysis</source>
        <translation>Recherche et analyse des codages</translation>
    </message>
    <message>
        <source>Content analysis</source>
        <translation>Analyse de contenu</translation>
    </message>
    <message>
        <source>Statistical analysis</source>
        <translation>Analyse statistique</translation>
    </message>
    <message>
        <source>View content of variables</source>
        <translation>Voir le contenu des variables</translation>
    </message>
    <message>
        <source>Modify variables</source>
        <translation>Modifier les variables</translation>
    </message>
</context>
<context>
    <name>Users</name>
    <message>
        <source>Cannot read the project settings file %1</source>
        <translation>Impossible de lire le fichier de paramètres du projet %1</translation>
    </message>
    <message>
        <source>Cannot write the project settings file %1</source>
        <translation>Impossible d&apos;écrire le fichier de paramètres du projet %1</translation>
    </message>
    <message>
        <source>The log-on setting of %1 cannot be read</source>
        <translation>Le paramètre d&apos;ouverture de session de %1 est illisible</translation>
    </message>
    <message>
        <source>Last error </source>
        <translation>Dernière erreur </translation>
    </message>
</context>
<context>
    <name>ValueLabels</name>
    <message>
        <source>True</source>
        <translation>Vrai</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Faux</translation>
    </message>
</context>
<context>
    <name>VariableDictionary</name>
    <message>
        <source>(missing)</source>
        <translation>(manquant)</translation>
    </message>
</context>
<context>
    <name>corvanel::THelpWindow</name>
    <message>
        <source>Corvanel Help</source>
        <translation>Aide de Corvanel</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
</context>
<context>
    <name>corvanel::TIntro</name>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>corvanel::TIntroScreen</name>
    <message>
        <source>Create a new project</source>
        <translation>Créer un nouveau projet</translation>
    </message>
    <message>
        <source>Open an existing project</source>
        <translation>Ouvrir un projet existant</translation>
    </message>
    <message>
        <source>Re-open a recently opened project</source>
        <translation>Rouvrir un projet récemment ouvert</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Don&apos;t show this dialog in the future</source>
        <translation>Ne plus afficher cette fenêtre</translation>
    </message>
    <message>
        <source>The program settings could not be saved to %1</source>
        <translation>Les paramètres du programme n&apos;ont pas pu être enregistrés dans %1</translation>
    </message>
</context>
<context>
    <name>corvanel::TMain</name>
    <message>
        <source> CASES:</source>
        <translation> CAS :</translation>
    </message>
    <message>
        <source> VARIABLES</source>
        <translation> VARIABLES</translation>
    </message>
    <message>
        <source> CODES</source>
        <translation> CODES</translation>
    </message>
    <message>
        <source>  DOCUMENT:</source>
        <translation>  DOCUMENT :</translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation>&amp;Projet</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Nouveau...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Reopen</source>
        <translation>&amp;Rouvrir</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exporter...</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Create...</source>
        <translation>Créer...</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Restaurer...</translation>
    </message>
    <message>
        <source>Merge...</source>
        <translation>Fusionner...</translation>
    </message>
    <message>
        <source>Clear all codings...</source>
        <translation>Effacer tous les codages...</translation>
    </message>
    <message>
        <source>Retrieve misplaced codes...</source>
        <translation>Retrouver les codes égarés...</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Propriétés...</translation>
    </message>
    <message>
        <source>Notes...</source>
        <translation>Notes...</translation>
    </message>
    <message>
        <source>Printer Setup...</source>
        <translation>Configuration de l&apos;imprimante...</translation>
    </message>
    <message>
        <source>Program Setup...</source>
        <translation>Configuration du programme...</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>User Logoff...</source>
        <translation>Changer d&apos;utilisateur...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Cases</source>
        <translation>&amp;Cas</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Ajouter...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Supprimer...</translation>
    </message>
    <message>
        <source>&amp;Filter...</source>
        <translation>&amp;Filtrer...</translation>
    </message>
    <message>
        <source>&amp;Grouping/Descriptor...</source>
        <translation>&amp;Regroupement/Descripteur...</translation>
    </message>
    <message>
        <source>&amp;Expand All</source>
        <translation>&amp;Tout développer</translation>
    </message>
    <message>
        <source>&amp;Collapse All</source>
        <translation>Tout r&amp;éduire</translation>
    </message>
    <message>
        <source>&amp;Variables</source>
        <translation>&amp;Variables</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Ajouter...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Supprimer...</translation>
    </message>
    <message>
        <source>Compute...</source>
        <translation>Calculer...</translation>
    </message>
    <message>
        <source>&amp;Codes</source>
        <translation>C&amp;odes</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Merge into...</source>
        <translation>Fusionner avec...</translation>
    </message>
    <message>
        <source>Expand All</source>
        <translation>Tout développer</translation>
    </message>
    <message>
        <source>Collapse All</source>
        <translation>Tout réduire</translation>
    </message>
    <message>
        <source>Hide code marks</source>
        <translation>Masquer les marques de code</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importer...</translation>
    </message>
    <message>
        <source>List...</source>
        <translation>Liste...</translation>
    </message>
    <message>
        <source>Coder name...</source>
        <translation>Nom du codeur...</translation>
    </message>
    <message>
        <source>Code marks color</source>
        <translation>Couleur des marques de code</translation>
    </message>
    <message>
        <source>By code</source>
        <translation>Par code</translation>
    </message>
    <message>
        <source>By coder</source>
        <translation>Par codeur</translation>
    </message>
    <message>
        <source>&amp;Document</source>
        <translation>&amp;Document</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <source>Replace...</source>
        <translation>Remplacer...</translation>
    </message>
    <message>
        <source>Document File</source>
        <translation>Fichier du document</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Imprimer...</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Police...</translation>
    </message>
    <message>
        <source>Page...</source>
        <translation>Page...</translation>
    </message>
    <message>
        <source>Paragraph...</source>
        <translation>Paragraphe...</translation>
    </message>
    <message>
        <source>Border...</source>
        <translation>Bordure...</translation>
    </message>
    <message>
        <source>Tab stops...</source>
        <translation>Tabulations...</translation>
    </message>
    <message>
        <source>Bullets...</source>
        <translation>Puces...</translation>
    </message>
    <message>
        <source>Spell Check Document...</source>
        <translation>Vérifier l&apos;orthographe du document...</translation>
    </message>
    <message>
        <source>Spell Check Setting...</source>
        <translation>Options de l&apos;orthographe...</translation>
    </message>
    <message>
        <source>Text View</source>
        <translation>Affichage du texte</translation>
    </message>
    <message>
        <source>Draft mode</source>
        <translation>Mode brouillon</translation>
    </message>
    <message>
        <source>Page mode</source>
        <translation>Mode page</translation>
    </message>
    <message>
        <source>View Coding Bar</source>
        <translation>Afficher la barre de codage</translation>
    </message>
    <message>
        <source>View Code Panel</source>
        <translation>Afficher la marge des codes</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Lecture seule</translation>
    </message>
    <message>
        <source>&amp;Analyze</source>
        <translation>A&amp;nalyser</translation>
    </message>
    <message>
        <source>Text Retrieval...</source>
        <translation>Recherche de texte...</translation>
    </message>
    <message>
        <source>Section Retrieval...</source>
        <translation>Recherche de sections...</translation>
    </message>
    <message>
        <source>Coding Retrieval...</source>
        <translation>Recherche de codages...</translation>
    </message>
    <message>
        <source>Coding Co-occurrences...</source>
        <translation>Cooccurrences des codes...</translation>
    </message>
    <message>
        <source>Coding Sequences...</source>
        <translation>Séquences de codes...</translation>
    </message>
    <message>
        <source>Coding by Variables...</source>
        <translation>Codes par variables...</translation>
    </message>
    <message>
        <source>Coding Agreement...</source>
        <translation>Accord entre codeurs...</translation>
    </message>
    <message>
        <source>&amp;Content Analysis...</source>
        <translation>Analyse de &amp;contenu...</translation>
    </message>
    <message>
        <source>&amp;Statistical Analysis...</source>
        <translation>Analyse &amp;statistique...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>Hestermoor Home Page</source>
        <translation>Page d&apos;accueil de Hestermoor</translation>
    </message>
    <message>
        <source>Corvanel Home Page</source>
        <translation>Page d&apos;accueil de Corvanel</translation>
    </message>
    <message>
        <source>Email Hestermoor</source>
        <translation>Écrire à Hestermoor</translation>
    </message>
    <message>
        <source>Web Update...</source>
        <translation>Mise à jour par Internet...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>Add case...</source>
        <translation>Ajouter un cas...</translation>
    </message>
    <message>
        <source>Delete case</source>
        <translation>Supprimer le cas</translation>
    </message>
    <message>
        <source>Filter cases...</source>
        <translation>Filtrer les cas...</translation>
    </message>
    <message>
        <source>Case descriptor...</source>
        <translation>Descripteur des cas...</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Tout développer</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Tout réduire</translation>
    </message>
    <message>
        <source>Add variables...</source>
        <translation>Ajouter des variables...</translation>
    </message>
    <message>
        <source>Delete variables...</source>
        <translation>Supprimer des variables...</translation>
    </message>
    <message>
        <source>Edit properties...</source>
        <translation>Modifier les propriétés...</translation>
    </message>
    <message>
        <source>Hide variable panel</source>
        <translation>Masquer le volet des variables</translation>
    </message>
    <message>
        <source>Add code...</source>
        <translation>Ajouter un code...</translation>
    </message>
    <message>
        <source>Edit code...</source>
        <translation>Modifier le code...</translation>
    </message>
    <message>
        <source>Delete code...</source>
        <translation>Supprimer le code...</translation>
    </message>
    <message>
        <source>Merge code...</source>
        <translation>Fusionner le code...</translation>
    </message>
    <message>
        <source>Drag &amp;&amp; drop</source>
        <translation>Glisser-déposer</translation>
    </message>
    <message>
        <source>Hide code panel</source>
        <translation>Masquer le volet des codes</translation>
    </message>
    <message>
        <source>Code as </source>
        <translation>Coder comme </translation>
    </message>
    <message>
        <source>View code bar</source>
        <translation>Afficher la barre de codage</translation>
    </message>
    <message>
        <source>Remove coding</source>
        <translation>Retirer le codage</translation>
    </message>
    <message>
        <source>Comment...</source>
        <translation>Commentaire...</translation>
    </message>
    <message>
        <source>Resize...</source>
        <translation>Redimensionner...</translation>
    </message>
    <message>
        <source>Recode to...</source>
        <translation>Recoder en...</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Leave menu</source>
        <translation>Quitter le menu</translation>
    </message>
    <message>
        <source>The program settings could not be saved to %1</source>
        <translation>Les paramètres du programme n&apos;ont pas pu être enregistrés dans %1</translation>
    </message>
</context>
<context>
    <name>corvanel::TNewDlg</name>
    <message>
        <source>Create a new project</source>
        <translation>Créer un nouveau projet</translation>
    </message>
    <message>
        <source>Create a &amp;blank project</source>
        <translation>Créer un projet &amp;vierge</translation>
    </message>
    <message>
        <source>Run Document Conversion &amp;Wizard </source>
        <translation>Lancer l&apos;&amp;assistant de conversion de documents </translation>
    </message>
    <message>
        <source>&amp;Import from an existing data file</source>
        <translation>&amp;Importer un fichier de données existant</translation>
    </message>
    <message>
        <source>&amp;Import from a database query...</source>
        <translation>Importer depuis une &amp;requête de base de données...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Database Importation Wizard not found</source>
        <translation>Assistant d&apos;importation de bases de données introuvable</translation>
    </message>
</context>
<context>
    <name>corvanel::TNewFileForm</name>
    <message>
        <source>Variable definitions</source>
        <translation>Définition des variables</translation>
    </message>
    <message>
        <source>Identification:</source>
        <translation>Identification :</translation>
    </message>
    <message>
        <source>Variable name:</source>
        <translation>Nom de variable :</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description :</translation>
    </message>
    <message>
        <source>Data type:</source>
        <translation>Type de données :</translation>
    </message>
    <message>
        <source>Nominal/Ordinal</source>
        <translation>Nominale/Ordinale</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Numérique</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Boolean</source>
        <translation>Booléen</translation>
    </message>
    <message>
        <source>Short string</source>
        <translation>Chaîne courte</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Entier</translation>
    </message>
    <message>
        <source>Floating point</source>
        <translation>Virgule flottante</translation>
    </message>
    <message>
        <source>Number of decimals:</source>
        <translation>Nombre de décimales :</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Longueur :</translation>
    </message>
    <message>
        <source>Values:</source>
        <translation>Valeurs :</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Corvanel file (*.lpj *.LPJ)</source>
        <translation>Fichier Corvanel (*.lpj *.LPJ)</translation>
    </message>
    <message>
        <source>.DBF already exists.  Do you want to overwrite it?</source>
        <translation>.DBF existe déjà.  Voulez-vous le remplacer ?</translation>
    </message>
</context>
<context>
    <name>corvanel::TNewUserDlg</name>
    <message>
        <source>Name and password</source>
        <translation>Nom et mot de passe</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Nom d&apos;utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Password again:</source>
        <translation>Confirmer le mot de passe :</translation>
    </message>
    <message>
        <source>Color of coding:</source>
        <translation>Couleur des codages :</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
    <message>
        <source>Passwords not identical</source>
        <translation>Les mots de passe ne sont pas identiques</translation>
    </message>
    <message>
        <source>User name cannot be left blank</source>
        <translation>Le nom d&apos;utilisateur ne peut pas être vide</translation>
    </message>
    <message>
        <source>User name already exists</source>
        <translation>Ce nom d&apos;utilisateur existe déjà</translation>
    </message>
</context>
<context>
    <name>corvanel::TProgress2</name>
    <message>
        <source>Execute</source>
        <translation>Exécuter</translation>
    </message>
    <message>
        <source>Number of analysis:</source>
        <translation>Nombre d&apos;analyses :</translation>
    </message>
    <message>
        <source>Number of cases:</source>
        <translation>Nombre de cas :</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>État :</translation>
    </message>
    <message>
        <source>reading data</source>
        <translation>lecture des données</translation>
    </message>
    <message>
        <source> Cancel </source>
        <translation> Annuler </translation>
    </message>
    <message>
        <source>1 of 1</source>
        <translation>1 sur 1</translation>
    </message>
</context>
<context>
    <name>corvanel::TProjectProp</name>
    <message>
        <source>Project properties</source>
        <translation>Propriétés du projet</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Security/Multi-Users</source>
        <translation>Sécurité/Multi-utilisateurs</translation>
    </message>
    <message>
        <source>Snow description upon opening</source>
        <translation>Afficher la description à l&apos;ouverture</translation>
    </message>
    <message>
        <source>Users must log</source>
        <translation>Les utilisateurs doivent s&apos;identifier</translation>
    </message>
    <message>
        <source>Select from user list</source>
        <translation>Choisir dans la liste des utilisateurs</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Set as admin</source>
        <translation>Définir comme administrateur</translation>
    </message>
    <message>
        <source>Available features:</source>
        <translation>Fonctions disponibles :</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TSettingDlg</name>
    <message>
        <source>Program settings</source>
        <translation>Paramètres du programme</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Add current date to suggested backup name</source>
        <translation>Ajouter la date du jour au nom de sauvegarde proposé</translation>
    </message>
    <message>
        <source>Default folders</source>
        <translation>Dossiers par défaut</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projet :</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>Résultats :</translation>
    </message>
    <message>
        <source>Browse system for default project folder</source>
        <translation>Choisir le dossier par défaut des projets</translation>
    </message>
    <message>
        <source>Browse disk for default output folder</source>
        <translation>Choisir le dossier par défaut des résultats</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Divers</translation>
    </message>
    <message>
        <source>Percentage decimal places:</source>
        <translation>Décimales des pourcentages :</translation>
    </message>
    <message>
        <source>Assign next color to new code</source>
        <translation>Attribuer la couleur suivante à un nouveau code</translation>
    </message>
    <message>
        <source>Display startup dialog</source>
        <translation>Afficher la fenêtre de démarrage</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Project Folder</source>
        <translation>Dossier des projets</translation>
    </message>
    <message>
        <source>Output Folder</source>
        <translation>Dossier des résultats</translation>
    </message>
</context>
<context>
    <name>corvanel::TUserLogDlg</name>
    <message>
        <source>Name and password</source>
        <translation>Nom et mot de passe</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Nom d&apos;utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>User does not exists!</source>
        <translation>L&apos;utilisateur n&apos;existe pas !</translation>
    </message>
    <message>
        <source>Invalid password!</source>
        <translation>Mot de passe non valide !</translation>
    </message>
</context>
<context>
    <name>corvanel::TValueEditForm</name>
    <message>
        <source>Value editor</source>
        <translation>Éditeur de valeurs</translation>
    </message>
    <message>
        <source>Link to values in:</source>
        <translation>Lier aux valeurs de :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;aucune&gt;</translation>
    </message>
</context>
<context>
    <name>corvanel::TWebUpdateDlg</name>
    <message>
        <source>Web update</source>
        <translation>Mise à jour par Internet</translation>
    </message>
    <message>
        <source>Checking for updates:</source>
        <translation>Recherche de mises à jour :</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>File progress: </source>
        <translation>Progression du fichier : </translation>
    </message>
    <message>
        <source>No new version available</source>
        <translation>Aucune nouvelle version disponible</translation>
    </message>
    <message>
        <source>Update discontinued</source>
        <translation>Mise à jour interrompue</translation>
    </message>
    <message>
        <source>Version %1 of Corvanel is available (this is version %2).
Do you want to open the download page?</source>
        <translation>La version %1 de Corvanel est disponible (vous utilisez la version %2).
Voulez-vous ouvrir la page de téléchargement ?</translation>
    </message>
</context>
<context>
    <name>corvanel::WebUpdate</name>
    <message>
        <source>The update address must begin with https:// (%1)</source>
        <translation>L&apos;adresse de mise à jour doit commencer par https:// (%1)</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Connexion à %1</translation>
    </message>
    <message>
        <source>The version file is too large</source>
        <translation>Le fichier de version est trop volumineux</translation>
    </message>
    <message>
        <source>The version file holds no version number</source>
        <translation>Le fichier de version ne contient aucun numéro de version</translation>
    </message>
    <message>
        <source>Version %1 is available</source>
        <translation>La version %1 est disponible</translation>
    </message>
    <message>
        <source>Update check finished</source>
        <translation>Vérification terminée</translation>
    </message>
    <message>
        <source>Corvanel %1 is up to date</source>
        <translation>Corvanel %1 est à jour</translation>
    </message>
</context>
</TS>
