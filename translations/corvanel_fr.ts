<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>AccessDatabase</name>
    <message>
        <source>The file %1 cannot be read.</source>
        <translation>Le fichier %1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The file %1 is not an Access database.</source>
        <translation>Le fichier %1 n&apos;est pas une base de données Access.</translation>
    </message>
    <message>
        <source>The file %1 is not an Access database or is damaged.</source>
        <translation>Le fichier %1 n&apos;est pas une base de données Access ou il est endommagé.</translation>
    </message>
    <message>
        <source>The database %1 has no table %2.</source>
        <translation>La base de données %1 n&apos;a pas de table %2.</translation>
    </message>
    <message>
        <source>The table %1 of %2 cannot be read.</source>
        <translation>La table %1 de %2 ne peut pas être lue.</translation>
    </message>
</context>
<context>
    <name>CaseWalk</name>
    <message>
        <source>The case table was changed during the search; the search was stopped.</source>
        <translation>La table des cas a été modifiée pendant la recherche ; la recherche a été arrêtée.</translation>
    </message>
</context>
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
    <name>CodeAssociation</name>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Student&apos;s F</source>
        <translation>F de Student</translation>
    </message>
    <message>
        <source>Tau-a</source>
        <translation>Tau-a</translation>
    </message>
    <message>
        <source>Tau-b</source>
        <translation>Tau-b</translation>
    </message>
    <message>
        <source>Tau-c</source>
        <translation>Tau-c</translation>
    </message>
    <message>
        <source>Somers&apos; D</source>
        <translation>D de Somers</translation>
    </message>
    <message>
        <source>Somers&apos; Dxy</source>
        <translation>Dxy de Somers</translation>
    </message>
    <message>
        <source>Somers&apos; Dyx</source>
        <translation>Dyx de Somers</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>Spearman&apos;s Rho</source>
        <translation>Rho de Spearman</translation>
    </message>
    <message>
        <source>Pearson&apos;s R</source>
        <translation>R de Pearson</translation>
    </message>
    <message>
        <source>Chi-square</source>
        <translation>Khi-deux</translation>
    </message>
</context>
<context>
    <name>CodeFrequency</name>
    <message>
        <source>Code occurrence (cases)</source>
        <translation>Présence du code (cas)</translation>
    </message>
    <message>
        <source>Code frequency</source>
        <translation>Fréquence du code</translation>
    </message>
    <message>
        <source>Word count</source>
        <translation>Nombre de mots</translation>
    </message>
    <message>
        <source>Percentage of words</source>
        <translation>Pourcentage de mots</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Effectif</translation>
    </message>
    <message>
        <source>Row percent</source>
        <translation>Pourcentage en ligne</translation>
    </message>
    <message>
        <source>Column percent</source>
        <translation>Pourcentage en colonne</translation>
    </message>
    <message>
        <source>Total percent</source>
        <translation>Pourcentage du total</translation>
    </message>
    <message>
        <source>Category percent</source>
        <translation>Pourcentage de la catégorie</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Faux</translation>
    </message>
</context>
<context>
    <name>CodingRetrieval</name>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Coder</source>
        <translation>Codeur</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Mots</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Code retrieval - </source>
        <translation>Recherche de codes - </translation>
    </message>
    <message>
        <source> Hit</source>
        <translation> résultat</translation>
    </message>
    <message>
        <source> Hits</source>
        <translation> résultats</translation>
    </message>
    <message>
        <source> found in </source>
        <translation> trouvés dans </translation>
    </message>
    <message>
        <source> cases</source>
        <translation> cas</translation>
    </message>
    <message>
        <source>equal to</source>
        <translation>égal à</translation>
    </message>
    <message>
        <source>enclosing</source>
        <translation>englobant</translation>
    </message>
    <message>
        <source>included in</source>
        <translation>inclus dans</translation>
    </message>
    <message>
        <source>overlapping</source>
        <translation>chevauchant</translation>
    </message>
    <message>
        <source>followed by</source>
        <translation>suivi de</translation>
    </message>
    <message>
        <source>preceded by</source>
        <translation>précédé de</translation>
    </message>
    <message>
        <source>near</source>
        <translation>proche de</translation>
    </message>
</context>
<context>
    <name>CodingRetrievalReport</name>
    <message>
        <source>CASE: </source>
        <translation>CAS : </translation>
    </message>
    <message>
        <source>CODE: </source>
        <translation>CODE : </translation>
    </message>
    <message>
        <source>	CODER: </source>
        <translation>	CODEUR : </translation>
    </message>
    <message>
        <source>	DATE: </source>
        <translation>	DATE : </translation>
    </message>
    <message>
        <source>VARIABLE: </source>
        <translation>VARIABLE : </translation>
    </message>
</context>
<context>
    <name>ContentHandover</name>
    <message>
        <source>The labels file %1 cannot be written (%2). Without it the content-analysis program would show numbers instead of the names of codes, categories, cases and variables.</source>
        <translation>Le fichier d&apos;étiquettes %1 ne peut pas être écrit (%2). Sans lui, le programme d&apos;analyse de contenu afficherait des numéros au lieu des noms des codes, des catégories, des cas et des variables.</translation>
    </message>
</context>
<context>
    <name>Conversion</name>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>Le fichier %1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>The SPSS file %1 cannot be read: %2</source>
        <translation>Le fichier SPSS %1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>il n&apos;existe pas</translation>
    </message>
</context>
<context>
    <name>CoocStatistics</name>
    <message>
        <source>Cooccurrence : </source>
        <translation>Cooccurrence : </translation>
    </message>
    <message>
        <source>Similarity matrix : </source>
        <translation>Matrice de similarité : </translation>
    </message>
    <message>
        <source>Node %1</source>
        <translation>Nœud %1</translation>
    </message>
    <message>
        <source>CLUSTER ANALYSIS</source>
        <translation>CLASSIFICATION HIÉRARCHIQUE</translation>
    </message>
    <message>
        <source>Cooccurrence matrix</source>
        <translation>Matrice de cooccurrence</translation>
    </message>
    <message>
        <source>Clustering progress</source>
        <translation>Étapes de la classification</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Nœud</translation>
    </message>
    <message>
        <source>Group 1</source>
        <translation>Groupe 1</translation>
    </message>
    <message>
        <source>Group 2</source>
        <translation>Groupe 2</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>Similarité</translation>
    </message>
</context>
<context>
    <name>Correspondence</name>
    <message>
        <source>too many iterations</source>
        <translation>trop d&apos;itérations</translation>
    </message>
    <message>
        <source>The table holds no counts.</source>
        <translation>Le tableau ne contient aucun effectif.</translation>
    </message>
    <message>
        <source>Correspondence analysis needs at least two codes and two groups.</source>
        <translation>L&apos;analyse des correspondances demande au moins deux codes et deux groupes.</translation>
    </message>
    <message>
        <source>The code &quot;%1&quot; has a count that is not a positive number.</source>
        <translation>Le code « %1 » a un effectif qui n&apos;est pas un nombre positif.</translation>
    </message>
    <message>
        <source>The code &quot;%1&quot; has no count in any group; remove it to run the analysis.</source>
        <translation>Le code « %1 » n&apos;a d&apos;effectif dans aucun groupe ; retirez-le pour lancer l&apos;analyse.</translation>
    </message>
    <message>
        <source>The group &quot;%1&quot; has no count for any code; remove it to run the analysis.</source>
        <translation>Le groupe « %1 » n&apos;a d&apos;effectif pour aucun code ; retirez-le pour lancer l&apos;analyse.</translation>
    </message>
    <message>
        <source>   Eigenvalues     Percentages    Cumul. Percent</source>
        <translation>Val. propres     Pourcentage    Pourc. cumulé</translation>
    </message>
    <message>
        <source>EIGENVALUES</source>
        <translation>VALEURS PROPRES</translation>
    </message>
    <message>
        <source>          Item.        Axes 1  Axes 2  Axes 3</source>
        <translation>          Élément       Axe 1   Axe 2   Axe 3</translation>
    </message>
    <message>
        <source>VARIABLES COORDINATES</source>
        <translation>COORDONNÉES DES VARIABLES</translation>
    </message>
    <message>
        <source>WORDS/CATEGORIES COORDINATES</source>
        <translation>COORDONNÉES DES CODES</translation>
    </message>
</context>
<context>
    <name>DataImport</name>
    <message>
        <source>%1 values hold characters that the project cannot store, for example:

%2

Import them with those characters replaced by &quot;?&quot;?</source>
        <translation>%1 valeurs contiennent des caractères que le projet ne peut pas enregistrer, par exemple :

%2

Les importer en remplaçant ces caractères par « ? » ?</translation>
    </message>
    <message>
        <source>The import was cancelled after %1 of %2 cases; no project was made.</source>
        <translation>L&apos;importation a été annulée après %1 cas sur %2 ; aucun projet n&apos;a été créé.</translation>
    </message>
    <message>
        <source>The dictionary of %1 cannot be written.</source>
        <translation>Le dictionnaire de %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>Reading definition</source>
        <translation>Lecture de la définition</translation>
    </message>
    <message>
        <source>First pass</source>
        <translation>Premier passage</translation>
    </message>
    <message>
        <source>File creation</source>
        <translation>Création du fichier</translation>
    </message>
    <message>
        <source>Second pass</source>
        <translation>Second passage</translation>
    </message>
    <message>
        <source>%1 records have more fields than the first record (the first at line %2); the fields beyond the first record&apos;s %3 were not imported.</source>
        <translation>%1 enregistrements ont plus de champs que le premier (le premier à la ligne %2) ; les champs au-delà des %3 du premier enregistrement n&apos;ont pas été importés.</translation>
    </message>
    <message>
        <source>Unable to load this SPSS for Windows file. Too many variables. (</source>
        <translation>Impossible de charger ce fichier SPSS pour Windows. Trop de variables. (</translation>
    </message>
    <message>
        <source>The file %1 holds no variable.</source>
        <translation>Le fichier %1 ne contient aucune variable.</translation>
    </message>
    <message>
        <source>Creating data file</source>
        <translation>Création du fichier de données</translation>
    </message>
    <message>
        <source>Importing data</source>
        <translation>Importation des données</translation>
    </message>
    <message>
        <source>Number of variables:</source>
        <translation>Nombre de variables :</translation>
    </message>
    <message>
        <source>Cannot create a temporary folder in %1.</source>
        <translation>Impossible de créer un dossier temporaire dans %1.</translation>
    </message>
    <message>
        <source>Could not open input_file </source>
        <translation>Impossible d&apos;ouvrir le fichier d&apos;entrée </translation>
    </message>
    <message>
        <source>  Data type unrecognized: </source>
        <translation>  Type de données non reconnu : </translation>
    </message>
    <message>
        <source>The table %1 holds no column that can be imported.</source>
        <translation>La table %1 ne contient aucune colonne importable.</translation>
    </message>
    <message>
        <source>%1 is not a whole number</source>
        <translation>%1 n&apos;est pas un nombre entier</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 n&apos;est pas un nombre</translation>
    </message>
    <message>
        <source>%1 is not a date</source>
        <translation>%1 n&apos;est pas une date</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>ligne %1 : %2</translation>
    </message>
    <message>
        <source>Rows that could not be copied: %1 (first: %2).</source>
        <translation>Lignes qui n&apos;ont pas pu être copiées : %1 (première : %2).</translation>
    </message>
    <message>
        <source>Memo values longer than %1 bytes were cut: %2.</source>
        <translation>Mémos de plus de %1 octets coupés : %2.</translation>
    </message>
    <message>
        <source>The file %1</source>
        <translation>Le fichier %1</translation>
    </message>
    <message>
        <source>%1 has %2 columns; a project holds at most %3 variables. Nothing was imported.</source>
        <translation>%1 a %2 colonnes ; un projet contient au plus %3 variables. Rien n&apos;a été importé.</translation>
    </message>
    <message>
        <source>%1 holds no data; no project was made.</source>
        <translation>%1 ne contient aucune donnée ; aucun projet n&apos;a été créé.</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>%1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The sheet %1</source>
        <translation>La feuille %1</translation>
    </message>
    <message>
        <source>The sheet %1 of %2</source>
        <translation>La feuille %1 de %2</translation>
    </message>
    <message>
        <source>%1: %2 values cannot be read:

%3

Import the sheet with them left empty?</source>
        <translation>%1 : %2 valeurs ne peuvent pas être lues :

%3

Importer la feuille en les laissant vides ?</translation>
    </message>
    <message>
        <source>%1 cannot be imported: %2</source>
        <translation>%1 ne peut pas être importé : %2</translation>
    </message>
    <message>
        <source>%1 cannot be converted: %2</source>
        <translation>%1 ne peut pas être converti : %2</translation>
    </message>
</context>
<context>
    <name>ExportData</name>
    <message>
        <source>A workbook sheet holds at most %1 columns.</source>
        <translation>Une feuille de classeur contient au plus %1 colonnes.</translation>
    </message>
    <message>
        <source>A workbook sheet holds at most %1 rows.</source>
        <translation>Une feuille de classeur contient au plus %1 lignes.</translation>
    </message>
    <message>
        <source>Cannot write in the folder %1.</source>
        <translation>Impossible d&apos;écrire dans le dossier %1.</translation>
    </message>
    <message>
        <source>The value &quot;%1&quot; does not fit the field %2.</source>
        <translation>La valeur « %1 » ne convient pas au champ %2.</translation>
    </message>
    <message>
        <source>Corvanel project (*.LPJ)</source>
        <translation>Projet Corvanel (*.LPJ)</translation>
    </message>
    <message>
        <source>xBase (*.DBF)</source>
        <translation>xBase (*.DBF)</translation>
    </message>
    <message>
        <source>Excel (*.XLSX)</source>
        <translation>Excel (*.XLSX)</translation>
    </message>
    <message>
        <source>Comma delimited (*.CSV)</source>
        <translation>Délimité par des virgules (*.CSV)</translation>
    </message>
    <message>
        <source>Tab delimite (*.TAB)</source>
        <translation>Délimité par des tabulations (*.TAB)</translation>
    </message>
    <message>
        <source>Could not open file </source>
        <translation>Impossible d&apos;ouvrir le fichier </translation>
    </message>
    <message>
        <source>Could not open output file </source>
        <translation>Impossible d&apos;ouvrir le fichier de sortie </translation>
    </message>
    <message>
        <source>Error transferring records </source>
        <translation>Erreur lors du transfert des enregistrements </translation>
    </message>
    <message>
        <source>A project cannot be exported onto itself.</source>
        <translation>Un projet ne peut pas être exporté sur lui-même.</translation>
    </message>
    <message>
        <source>The format of %1 cannot be written on this system.</source>
        <translation>Le format de %1 ne peut pas être écrit sur ce système.</translation>
    </message>
    <message>
        <source>File extension unknown!</source>
        <translation>Extension de fichier inconnue !</translation>
    </message>
    <message>
        <source>Exporting file</source>
        <translation>Exportation du fichier</translation>
    </message>
    <message>
        <source>Texts longer than a workbook cell holds (32,767 characters) were cut: %1.</source>
        <translation>Textes plus longs qu&apos;une cellule de classeur (32 767 caractères) coupés : %1.</translation>
    </message>
</context>
<context>
    <name>ExportDelimited</name>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Values holding characters that the ANSI code page cannot hold: %1. Those characters would be written as &quot;?&quot;. Do you want to write the file all the same?</source>
        <translation>Valeurs contenant des caractères que la page de code ANSI ne peut pas représenter : %1. Ces caractères seraient écrits « ? ». Voulez-vous écrire le fichier malgré tout ?</translation>
    </message>
    <message>
        <source>Exporting file</source>
        <translation>Exportation du fichier</translation>
    </message>
</context>
<context>
    <name>FileHelpers</name>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>Impossible de lire %1 : %2.</translation>
    </message>
    <message>
        <source>There is no room left in the folder %1 for a copy of %2.</source>
        <translation>Il n&apos;y a plus de place dans le dossier %1 pour une copie de %2.</translation>
    </message>
    <message>
        <source>No copy of %1 can be written in the folder %2: %3.</source>
        <translation>Aucune copie de %1 ne peut être écrite dans le dossier %2 : %3.</translation>
    </message>
</context>
<context>
    <name>FreqChart</name>
    <message>
        <source>%1 of %2 by %3</source>
        <translation>%1 de %2 par %3</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Catégories</translation>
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
    <name>HandoverCommands</name>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Project file</source>
        <translation>Fichier de projet</translation>
    </message>
    <message>
        <source>Cannot create a project with the current project name.</source>
        <translation>Impossible de créer un projet portant le nom du projet ouvert.</translation>
    </message>
    <message>
        <source>The project %1 exists (%2). Its files will be replaced. Continue?</source>
        <translation>Le projet %1 existe (%2). Ses fichiers seront remplacés. Continuer ?</translation>
    </message>
    <message>
        <source>%1 coded segment(s) were no longer found in their documents and were left out.</source>
        <translation>%1 segment(s) codé(s) introuvable(s) dans leur document ont été omis.</translation>
    </message>
</context>
<context>
    <name>HeatMap</name>
    <message>
        <source>Node %1</source>
        <translation>Nœud %1</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>The settings file %1 exists but cannot be read; it is not written over, and the change is not saved.</source>
        <translation>Le fichier de paramètres %1 existe mais ne peut pas être lu ; il n&apos;est pas écrasé et la modification n&apos;est pas enregistrée.</translation>
    </message>
    <message>
        <source>The file %1 cannot hold the characters &quot;%2&quot;; the change is not saved.</source>
        <translation>Le fichier %1 ne peut pas contenir les caractères « %2 » ; la modification n&apos;est pas enregistrée.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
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
    <name>MapChart</name>
    <message>
        <source>3D Multidimensional Scaling</source>
        <translation>Positionnement multidimensionnel 3D</translation>
    </message>
    <message>
        <source>2D Multidimensional Scaling</source>
        <translation>Positionnement multidimensionnel 2D</translation>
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
    <name>RetrievalWindow</name>
    <message>
        <source>%1 of %2 hits were not found again and were not coded.</source>
        <translation>%1 résultats sur %2 sont introuvables et n&apos;ont pas été codés.</translation>
    </message>
</context>
<context>
    <name>SavCheck</name>
    <message>
        <source>%1 (at byte %2 of the file)</source>
        <translation>%1 (à l&apos;octet %2 du fichier)</translation>
    </message>
    <message>
        <source>the dictionary ends before its last record</source>
        <translation>le dictionnaire se termine avant son dernier enregistrement</translation>
    </message>
    <message>
        <source>a string variable lacks %1 of its parts</source>
        <translation>il manque %1 de ses parties à une variable chaîne</translation>
    </message>
    <message>
        <source>a variable record is cut short</source>
        <translation>un enregistrement de variable est tronqué</translation>
    </message>
    <message>
        <source>a variable has the width %1</source>
        <translation>une variable a la largeur %1</translation>
    </message>
    <message>
        <source>a variable&apos;s label mark is %1</source>
        <translation>la marque d&apos;étiquette d&apos;une variable vaut %1</translation>
    </message>
    <message>
        <source>a variable declares %1 missing values</source>
        <translation>une variable déclare %1 valeurs manquantes</translation>
    </message>
    <message>
        <source>a part of a string variable follows no string variable</source>
        <translation>une partie de variable chaîne ne suit aucune variable chaîne</translation>
    </message>
    <message>
        <source>a variable label&apos;s length does not fit the file</source>
        <translation>la longueur de l&apos;étiquette d&apos;une variable ne tient pas dans le fichier</translation>
    </message>
    <message>
        <source>a variable&apos;s missing values do not fit the file</source>
        <translation>les valeurs manquantes d&apos;une variable ne tiennent pas dans le fichier</translation>
    </message>
    <message>
        <source>a value label record declares %1 labels</source>
        <translation>un enregistrement d&apos;étiquettes de valeurs déclare %1 étiquettes</translation>
    </message>
    <message>
        <source>a value label does not fit the file</source>
        <translation>une étiquette de valeur ne tient pas dans le fichier</translation>
    </message>
    <message>
        <source>value labels are not followed by the variables they belong to</source>
        <translation>des étiquettes de valeurs ne sont pas suivies des variables auxquelles elles appartiennent</translation>
    </message>
    <message>
        <source>value labels name the variable %1 of %2</source>
        <translation>des étiquettes de valeurs désignent la variable %1 sur %2</translation>
    </message>
    <message>
        <source>the document record does not fit the file</source>
        <translation>l&apos;enregistrement de document ne tient pas dans le fichier</translation>
    </message>
    <message>
        <source>an extension record declares a negative length</source>
        <translation>un enregistrement d&apos;extension déclare une longueur négative</translation>
    </message>
    <message>
        <source>an extension record does not fit the file</source>
        <translation>un enregistrement d&apos;extension ne tient pas dans le fichier</translation>
    </message>
    <message>
        <source>a very long string declares the width &quot;%1&quot;</source>
        <translation>une chaîne très longue déclare la largeur « %1 »</translation>
    </message>
    <message>
        <source>the very long string %1 lacks its parts</source>
        <translation>il manque ses parties à la chaîne très longue %1</translation>
    </message>
    <message>
        <source>the very long string %1 has a part of width %2</source>
        <translation>la chaîne très longue %1 a une partie de largeur %2</translation>
    </message>
    <message>
        <source>a record of the unknown kind %1</source>
        <translation>un enregistrement de type inconnu %1</translation>
    </message>
</context>
<context>
    <name>SectionRetrieval</name>
    <message>
        <source>Case #</source>
        <translation>Cas n°</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Nb Words</source>
        <translation>Nb mots</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Section Retrieval - </source>
        <translation>Recherche de sections - </translation>
    </message>
    <message>
        <source> hits found in </source>
        <translation> résultats trouvés dans </translation>
    </message>
    <message>
        <source> cases</source>
        <translation> cas</translation>
    </message>
</context>
<context>
    <name>SiblingPrograms</name>
    <message>
        <source>The program %1 was not found at %2.
Set its path in the program settings window (%5), or with the key &quot;%3&quot; of the section [OPTIONS] in the program settings file %4.</source>
        <translation>Le programme %1 est introuvable à l’emplacement %2.
Indiquez son chemin dans la fenêtre des paramètres du programme (%5), ou avec la clé &quot;%3&quot; de la section [OPTIONS] du fichier de paramètres du programme %4.</translation>
    </message>
</context>
<context>
    <name>TextRetrieval</name>
    <message>
        <source>Missing open parenthesis at </source>
        <translation>Parenthèse ouvrante manquante à la position </translation>
    </message>
    <message>
        <source>Missing closing parenthesis</source>
        <translation>Parenthèse fermante manquante</translation>
    </message>
    <message>
        <source>The search expression is empty.</source>
        <translation>L&apos;expression de recherche est vide.</translation>
    </message>
    <message>
        <source>Missing operator before &quot;%1&quot;</source>
        <translation>Opérateur manquant avant « %1 »</translation>
    </message>
    <message>
        <source>Missing search term after &quot;%1&quot;</source>
        <translation>Terme de recherche manquant après « %1 »</translation>
    </message>
    <message>
        <source>Empty parentheses at %1</source>
        <translation>Parenthèses vides à la position %1</translation>
    </message>
    <message>
        <source>Missing search term before &quot;%1&quot;</source>
        <translation>Terme de recherche manquant avant « %1 »</translation>
    </message>
    <message>
        <source>Case #</source>
        <translation>Cas n°</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Nb hits</source>
        <translation>Nb résultats</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <translation>Paragraphe</translation>
    </message>
    <message>
        <source>Sentence</source>
        <translation>Phrase</translation>
    </message>
    <message>
        <source>Segment</source>
        <translation>Segment</translation>
    </message>
    <message>
        <source>Text Retrieval - </source>
        <translation>Recherche de texte - </translation>
    </message>
    <message>
        <source> hits found in </source>
        <translation> résultats trouvés dans </translation>
    </message>
    <message>
        <source> cases</source>
        <translation> cas</translation>
    </message>
    <message>
        <source>The search term at %1 is longer than %2 characters.</source>
        <translation>Le terme de recherche à la position %1 dépasse %2 caractères.</translation>
    </message>
    <message>
        <source>Too many nested parentheses at %1 (at most %2)</source>
        <translation>Trop de parenthèses imbriquées à la position %1 (%2 au plus)</translation>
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
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>The coder list of %1 cannot be read: its entry count &quot;%2&quot; is not a number</source>
        <translation>La liste des codeurs de %1 est illisible : son nombre d&apos;entrées « %2 » n&apos;est pas un nombre</translation>
    </message>
    <message>
        <source>The name or password of the user %1 holds characters the project file cannot store: %2</source>
        <translation>Le nom ou le mot de passe de l&apos;utilisateur %1 contient des caractères que le fichier du projet ne peut pas enregistrer : %2</translation>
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
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
</context>
<context>
    <name>VariableDictionary</name>
    <message>
        <source>(missing)</source>
        <translation>(manquant)</translation>
    </message>
    <message>
        <source>line %1, %2, column %3: &quot;%4&quot;</source>
        <translation>ligne %1, %2, colonne %3 : « %4 »</translation>
    </message>
    <message>
        <source>The dictionary %1 holds numbers that are not valid integer values: %2. The project cannot be used until they are whole numbers; the file is left as it is.</source>
        <translation>Le dictionnaire %1 contient des nombres qui ne sont pas des entiers valides : %2. Le projet ne peut pas être utilisé tant qu&apos;ils ne sont pas des nombres entiers ; le fichier reste tel quel.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
</context>
<context>
    <name>VariablesGrid</name>
    <message>
        <source>Invalid value</source>
        <translation>Valeur non valide</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Calendrier</translation>
    </message>
</context>
<context>
    <name>WorkbookMessages</name>
    <message>
        <source>%1 is damaged or is not a workbook.</source>
        <translation>%1 est endommagé ou n&apos;est pas un classeur.</translation>
    </message>
    <message>
        <source>%1 cannot be read: its part %2 is larger than %3 MB.</source>
        <translation>%1 ne peut pas être lu : sa partie %2 dépasse %3 Mo.</translation>
    </message>
    <message>
        <source>%1 cannot be opened.</source>
        <translation>%1 ne peut pas être ouvert.</translation>
    </message>
    <message>
        <source>%1 cannot be read on this system.</source>
        <translation>%1 ne peut pas être lu sur ce système.</translation>
    </message>
    <message>
        <source>The sheet %1 holds too many cells for a file of its size (at cell %2).</source>
        <translation>La feuille %1 contient trop de cellules pour un fichier de cette taille (à la cellule %2).</translation>
    </message>
    <message>
        <source>The cell %1 of the sheet %2 holds more than %3 characters; it cannot be imported.</source>
        <translation>La cellule %1 de la feuille %2 contient plus de %3 caractères ; elle ne peut pas être importée.</translation>
    </message>
    <message>
        <source>the results of formulas and the true/false cells</source>
        <translation>les résultats des formules et les cellules vrai/faux</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d&apos;écrire %1 : %2</translation>
    </message>
</context>
<context>
    <name>XlsxWriter</name>
    <message>
        <source>The workbook cannot be started in %1.</source>
        <translation>Le classeur ne peut pas être commencé dans %1.</translation>
    </message>
    <message>
        <source>The workbook cannot hold %1: %2</source>
        <translation>Le classeur ne peut pas contenir %1 : %2</translation>
    </message>
    <message>
        <source>The workbook cannot hold the number format %1.</source>
        <translation>Le classeur ne peut pas contenir le format de nombre %1.</translation>
    </message>
    <message>
        <source>the width of column %1</source>
        <translation>la largeur de la colonne %1</translation>
    </message>
    <message>
        <source>the text of row %1</source>
        <translation>le texte de la ligne %1</translation>
    </message>
    <message>
        <source>the number of row %1</source>
        <translation>le nombre de la ligne %1</translation>
    </message>
    <message>
        <source>the value of row %1</source>
        <translation>la valeur de la ligne %1</translation>
    </message>
    <message>
        <source>the date of row %1</source>
        <translation>la date de la ligne %1</translation>
    </message>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Impossible d&apos;écrire le fichier %1.</translation>
    </message>
</context>
<context>
    <name>ZipArchive</name>
    <message>
        <source>The archive %1 holds a file name twice; it is not restored.</source>
        <translation>L’archive %1 contient deux fois le même nom de fichier ; elle n’est pas restaurée.</translation>
    </message>
    <message>
        <source>%1 cannot be read as a zip archive: %2</source>
        <translation>%1 ne peut pas être lu comme une archive zip : %2</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; is a link; the archive is not restored.</source>
        <translation>L’élément « %1 » de l’archive est un lien ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; is not a plain file; the archive is not restored.</source>
        <translation>L’élément « %1 » de l’archive n’est pas un fichier ordinaire ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; is a folder; the archive is not restored.</source>
        <translation>L’élément « %1 » de l’archive est un dossier ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The archive %1 cannot be written: %2</source>
        <translation>L’archive %1 ne peut pas être écrite : %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be read.</source>
        <translation>Le fichier %1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>Le fichier %1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be added to the archive: %2</source>
        <translation>Le fichier %1 ne peut pas être ajouté à l’archive : %2</translation>
    </message>
    <message>
        <source>The archive %1 is damaged: %2</source>
        <translation>L’archive %1 est endommagée : %2</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; is not a bare file name; the archive is not restored.</source>
        <translation>L’élément « %1 » de l’archive n’est pas un simple nom de fichier ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The archive holds &quot;%1&quot; twice; the archive is not restored.</source>
        <translation>L’archive contient deux fois « %1 » ; elle n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The archive %1 unpacks to more than %2 bytes; it is not restored.</source>
        <translation>L’archive %1 se décompresse en plus de %2 octets ; elle n’est pas restaurée.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n’existe pas.</translation>
    </message>
    <message>
        <source>No file can be written in the folder %1.</source>
        <translation>Aucun fichier ne peut être écrit dans le dossier %1.</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; cannot be read: %2</source>
        <translation>L’élément « %1 » de l’archive ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>more bytes than the archive declares</source>
        <translation>plus d’octets que l’archive n’en annonce</translation>
    </message>
    <message>
        <source>fewer bytes than the archive declares</source>
        <translation>moins d’octets que l’archive n’en annonce</translation>
    </message>
    <message>
        <source>The archive entry &quot;%1&quot; is damaged (%2); the archive is not restored.</source>
        <translation>L’élément « %1 » de l’archive est endommagé (%2) ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>%1 is a folder; the archive is not restored.</source>
        <translation>%1 est un dossier ; l’archive n’est pas restaurée.</translation>
    </message>
    <message>
        <source>%1 cannot be replaced: %2</source>
        <translation>%1 ne peut pas être remplacé : %2</translation>
    </message>
    <message>
        <source>No file can be written in the folder %1: %2</source>
        <translation>Aucun fichier ne peut être écrit dans le dossier %1 : %2</translation>
    </message>
    <message>
        <source>There is no room left on the disk of the folder %1 to unpack the archive; nothing is restored. The archive itself is not damaged.</source>
        <translation>Il n&apos;y a plus de place sur le disque du dossier %1 pour décompresser l&apos;archive ; rien n&apos;est restauré. L&apos;archive elle-même n&apos;est pas endommagée.</translation>
    </message>
    <message>
        <source>No file can be written in the folder %1 (%2); nothing is restored.</source>
        <translation>Aucun fichier ne peut être écrit dans le dossier %1 (%2) ; rien n&apos;est restauré.</translation>
    </message>
</context>
<context>
    <name>corvanel::CodeOperations</name>
    <message>
        <source>The codings of a document could not be rewritten.</source>
        <translation>Les codages d&apos;un document n&apos;ont pas pu être réécrits.</translation>
    </message>
    <message>
        <source>A code needs a name.</source>
        <translation>Un code doit avoir un nom.</translation>
    </message>
    <message>
        <source>A code name cannot hold the character &quot;%1&quot;.</source>
        <translation>Un nom de code ne peut pas contenir le caractère « %1 ».</translation>
    </message>
    <message>
        <source>A code name cannot begin with &quot;[&quot;.</source>
        <translation>Un nom de code ne peut pas commencer par « [ ».</translation>
    </message>
    <message>
        <source>A code named &quot;%1&quot; already exists.</source>
        <translation>Un code nommé « %1 » existe déjà.</translation>
    </message>
    <message>
        <source>A code cannot be merged into itself.</source>
        <translation>Un code ne peut pas être fusionné avec lui-même.</translation>
    </message>
    <message>
        <source>The operation cannot start: the file %1 cannot be written (%2).</source>
        <translation>L&apos;opération ne peut pas commencer : le fichier %1 ne peut pas être écrit (%2).</translation>
    </message>
    <message>
        <source>The file %1 cannot be written.</source>
        <translation>Le fichier %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>An interrupted operation cannot be finished: %1 cannot be read.</source>
        <translation>Une opération interrompue ne peut pas être terminée : %1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>renaming the code %1 to %2</source>
        <translation>renommage du code %1 en %2</translation>
    </message>
    <message>
        <source>merging the code %1 into %2</source>
        <translation>fusion du code %1 dans %2</translation>
    </message>
    <message>
        <source>deleting the codes %1</source>
        <translation>suppression des codes %1</translation>
    </message>
    <message>
        <source>changing the coders of the codings</source>
        <translation>changement des codeurs des codages</translation>
    </message>
    <message>
        <source>clearing all codings</source>
        <translation>effacement de tous les codages</translation>
    </message>
    <message>
        <source>An interrupted operation (%1) could not be finished: %2</source>
        <translation>Une opération interrompue (%1) n&apos;a pas pu être terminée : %2</translation>
    </message>
    <message>
        <source>An operation that was interrupted (%1) has been finished: %2 documents completed.</source>
        <translation>Une opération qui avait été interrompue (%1) a été terminée : %2 documents complétés.</translation>
    </message>
    <message>
        <source>Compacting the file of the documents</source>
        <translation>Compactage du fichier des documents</translation>
    </message>
    <message>
        <source>removing the codings of %1</source>
        <translation>suppression des codages de %1</translation>
    </message>
    <message>
        <source>giving the codings of %1 the code %2</source>
        <translation>attribution du code %2 aux codages de %1</translation>
    </message>
    <message>
        <source>The operation cannot start: an earlier operation over all documents is not finished (%1).</source>
        <translation>L&apos;opération ne peut pas commencer : une opération précédente sur tous les documents n&apos;est pas terminée (%1).</translation>
    </message>
    <message>
        <source>The codes could not be written.</source>
        <translation>Les codes n&apos;ont pas pu être écrits.</translation>
    </message>
    <message>
        <source>The operation is finished when the project is next opened.</source>
        <translation>L&apos;opération sera terminée à la prochaine ouverture du projet.</translation>
    </message>
    <message>
        <source>An interrupted operation (%1) could not be finished: the codes could not be written.</source>
        <translation>Une opération interrompue (%1) n&apos;a pas pu être terminée : les codes n&apos;ont pas pu être écrits.</translation>
    </message>
</context>
<context>
    <name>corvanel::CurrentProject</name>
    <message>
        <source>The project settings file %1 cannot be written.</source>
        <translation>Le fichier de paramètres du projet %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source> coder(s) removed</source>
        <translation> codeur(s) supprimé(s)</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source> coder(s) renamed</source>
        <translation> codeur(s) renommé(s)</translation>
    </message>
    <message>
        <source>Do you want to revise existing coding?</source>
        <translation>Voulez-vous réviser les codages existants ?</translation>
    </message>
    <message>
        <source>The project %1 could not be opened.
%2</source>
        <translation>Le projet %1 n&apos;a pas pu être ouvert.
%2</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>Le fichier %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The index file %1 cannot be removed.</source>
        <translation>Le fichier d&apos;index %1 ne peut pas être supprimé.</translation>
    </message>
    <message>
        <source>it is not a condition</source>
        <translation>ce n&apos;est pas une condition</translation>
    </message>
    <message>
        <source>The saved filter &quot;%1&quot; was dropped (%2); the project opens without a filter.</source>
        <translation>Le filtre enregistré « %1 » a été abandonné (%2) ; le projet s&apos;ouvre sans filtre.</translation>
    </message>
</context>
<context>
    <name>corvanel::DocumentCommands</name>
    <message>
        <source>Rich text (*.rtf);;Text (*.txt);;HTML (*.htm *.html);;All files (*)</source>
        <translation>Texte enrichi (*.rtf);;Texte (*.txt);;HTML (*.htm *.html);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot write the file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot read the file %1: %2</source>
        <translation>Impossible de lire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Do you want to replace the existing document in </source>
        <translation>Voulez-vous remplacer le document existant dans </translation>
    </message>
    <message>
        <source>Import document</source>
        <translation>Importer un document</translation>
    </message>
    <message>
        <source>Export document</source>
        <translation>Exporter le document</translation>
    </message>
    <message>
        <source>Code as </source>
        <translation>Coder comme </translation>
    </message>
    <message>
        <source>Search string not found!</source>
        <translation>Texte recherché introuvable !</translation>
    </message>
    <message>
        <source>Replace every &quot;%1&quot; from here to the end of the last case?</source>
        <translation>Remplacer chaque « %1 » d&apos;ici à la fin du dernier cas ?</translation>
    </message>
    <message>
        <source> replacements</source>
        <translation> remplacements</translation>
    </message>
    <message>
        <source> in %1 cases</source>
        <translation> dans %1 cas</translation>
    </message>
    <message>
        <source>Replace All stopped after changing %1 cases (%2 replacements): %3</source>
        <translation>Remplacer tout s&apos;est arrêté après avoir modifié %1 cas (%2 remplacements) : %3</translation>
    </message>
</context>
<context>
    <name>corvanel::DocumentSearch</name>
    <message>
        <source>The replacements cannot start: the file %1 cannot be written (%2).</source>
        <translation>Les remplacements ne peuvent pas commencer : le fichier %1 ne peut pas être écrit (%2).</translation>
    </message>
    <message>
        <source>An interrupted Replace All cannot be finished: %1 cannot be read.</source>
        <translation>Un Remplacer tout interrompu ne peut pas être terminé : %1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>An interrupted Replace All could not be finished: %1</source>
        <translation>Un Remplacer tout interrompu n&apos;a pas pu être terminé : %1</translation>
    </message>
    <message>
        <source>A Replace All that was interrupted has been finished: %1 documents completed.</source>
        <translation>Un Remplacer tout qui avait été interrompu a été terminé : %1 documents complétés.</translation>
    </message>
</context>
<context>
    <name>corvanel::DocumentToolbars</name>
    <message>
        <source>Plain text</source>
        <translation>Texte brut</translation>
    </message>
    <message>
        <source>Rich text</source>
        <translation>Texte enrichi</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>B</source>
        <translation>G</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>U</source>
        <translation>S</translation>
    </message>
    <message>
        <source>S</source>
        <translation>B</translation>
    </message>
    <message>
        <source>x²</source>
        <translation>x²</translation>
    </message>
    <message>
        <source>x₂</source>
        <translation>x₂</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Justify</source>
        <translation>Justifié</translation>
    </message>
    <message>
        <source>Bullets</source>
        <translation>Puces</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation>Barré</translation>
    </message>
    <message>
        <source>Superscript</source>
        <translation>Exposant</translation>
    </message>
    <message>
        <source>Subscript</source>
        <translation>Indice</translation>
    </message>
</context>
<context>
    <name>corvanel::HitModel</name>
    <message>
        <source>Hits: %1</source>
        <translation>Résultats : %1</translation>
    </message>
</context>
<context>
    <name>corvanel::ProjectSnapshot</name>
    <message>
        <source>Cannot write in the folder %1.</source>
        <translation>Impossible d&apos;écrire dans le dossier %1.</translation>
    </message>
    <message>
        <source>Cannot keep a copy of %1 beside it: %2</source>
        <translation>Impossible de garder une copie de %1 à côté de lui : %2</translation>
    </message>
    <message>
        <source>Cannot write in the folder %1: %2</source>
        <translation>Impossible d&apos;écrire dans le dossier %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write %1 to the disk: %2</source>
        <translation>Impossible d&apos;écrire %1 sur le disque : %2</translation>
    </message>
    <message>
        <source>Cannot remove %1</source>
        <translation>Impossible de supprimer %1</translation>
    </message>
    <message>
        <source>Cannot put back %1; the project is put back when it is next opened.</source>
        <translation>Impossible de remettre %1 en place ; le projet sera remis en place à sa prochaine ouverture.</translation>
    </message>
</context>
<context>
    <name>corvanel::TBorderDlg</name>
    <message>
        <source>Border</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>Borders of the paragraphs of the selection:</source>
        <translation>Bordures des paragraphes de la sélection :</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>&amp;Haut</translation>
    </message>
    <message>
        <source>&amp;Bottom</source>
        <translation>&amp;Bas</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>&amp;Gauche</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>&amp;Droite</translation>
    </message>
    <message>
        <source>Bo&amp;x</source>
        <translation>&amp;Encadré</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Aucune</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Trait simple</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Trait double</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>Trait épais</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>Pointillés</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orangé</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <source>Line style:</source>
        <translation>Style de trait :</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Épaisseur :</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Couleur :</translation>
    </message>
    <message>
        <source>Space to the text:</source>
        <translation>Espace jusqu’au texte :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TBulletsDlg</name>
    <message>
        <source>Bullets and numbering</source>
        <translation>Puces et numérotation</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>• Bullet</source>
        <translation>• Puce</translation>
    </message>
    <message>
        <source>◦ Circle</source>
        <translation>◦ Cercle</translation>
    </message>
    <message>
        <source>▪ Square</source>
        <translation>▪ Carré</translation>
    </message>
    <message>
        <source>1. 2. 3. Numbers</source>
        <translation>1. 2. 3. Nombres</translation>
    </message>
    <message>
        <source>a. b. c. Letters</source>
        <translation>a. b. c. Lettres</translation>
    </message>
    <message>
        <source>A. B. C. Capital letters</source>
        <translation>A. B. C. Majuscules</translation>
    </message>
    <message>
        <source>i. ii. iii. Roman numbers</source>
        <translation>i. ii. iii. Chiffres romains</translation>
    </message>
    <message>
        <source>I. II. III. Capital Roman numbers</source>
        <translation>I. II. III. Chiffres romains majuscules</translation>
    </message>
    <message>
        <source>Paragraphs of the selection:</source>
        <translation>Paragraphes de la sélection :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TCADialog</name>
    <message>
        <source>Content Analysis</source>
        <translation>Analyse de contenu</translation>
    </message>
    <message>
        <source>Text to analyze:</source>
        <translation>Texte à analyser :</translation>
    </message>
    <message>
        <source>Variables:</source>
        <translation>Variables :</translation>
    </message>
    <message>
        <source>All text </source>
        <translation>Tout le texte </translation>
    </message>
    <message>
        <source>Coded segments:</source>
        <translation>Segments codés :</translation>
    </message>
    <message>
        <source>is</source>
        <translation>est</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>n&apos;est pas</translation>
    </message>
    <message>
        <source>In relation with:</source>
        <translation>En relation avec :</translation>
    </message>
    <message>
        <source>Nothing - descriptive analysis only</source>
        <translation>Rien - analyse descriptive seulement</translation>
    </message>
    <message>
        <source>Assigned codes or category</source>
        <translation>Codes ou catégorie attribués</translation>
    </message>
    <message>
        <source>Other variables (nominal, numeric, date, logical)</source>
        <translation>Autres variables (nominales, numériques, dates, logiques)</translation>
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
        <source>No segments! Can&apos;t perform the analysis.</source>
        <translation>Aucun segment ! L’analyse est impossible.</translation>
    </message>
</context>
<context>
    <name>corvanel::TCaseDescForm</name>
    <message>
        <source>&lt;None&gt;</source>
        <translation>&lt;Aucune&gt;</translation>
    </message>
    <message>
        <source>Case description</source>
        <translation>Description des cas</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description :</translation>
    </message>
    <message>
        <source>Variables:</source>
        <translation>Variables :</translation>
    </message>
    <message>
        <source>Main:</source>
        <translation>Principale :</translation>
    </message>
    <message>
        <source>Secondary:</source>
        <translation>Secondaire :</translation>
    </message>
    <message>
        <source>Tree</source>
        <translation>Arbre</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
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
        <source>        Grouping</source>
        <translation>        Regroupement</translation>
    </message>
    <message>
        <source>        Sorting</source>
        <translation>        Tri</translation>
    </message>
    <message>
        <source>The project settings file %1 cannot be written.</source>
        <translation>Le fichier de paramètres du projet %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>The description is %1 characters long, more than this window can edit (%2). It is kept as it is and cannot be changed here.</source>
        <translation>La description compte %1 caractères, plus que cette fenêtre ne peut en modifier (%2). Elle est conservée telle quelle et ne peut pas être modifiée ici.</translation>
    </message>
</context>
<context>
    <name>corvanel::TChartEditor</name>
    <message>
        <source>Edit descriptive chart</source>
        <translation>Modifier le graphique descriptif</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Séries</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Colour...</source>
        <translation>Couleur...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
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
        <source>Title</source>
        <translation>Titre</translation>
    </message>
</context>
<context>
    <name>corvanel::TChartOptions</name>
    <message>
        <source>Chart options</source>
        <translation>Options du graphique</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>Solid line</source>
        <translation>Trait plein</translation>
    </message>
    <message>
        <source>Dashed line</source>
        <translation>Tirets</translation>
    </message>
    <message>
        <source>Dotted line </source>
        <translation>Pointillés </translation>
    </message>
    <message>
        <source>Dash dot</source>
        <translation>Tiret point</translation>
    </message>
    <message>
        <source>Dash dash dot</source>
        <translation>Tiret tiret point</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Increment</source>
        <translation>Pas</translation>
    </message>
    <message>
        <source>Left Axis</source>
        <translation>Axe gauche</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>From Left:</source>
        <translation>Depuis la gauche :</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Légende</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>&amp;Haut</translation>
    </message>
    <message>
        <source>&amp;Bottom</source>
        <translation>&amp;Bas</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>&amp;Gauche</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>&amp;Droite</translation>
    </message>
    <message>
        <source>Titles</source>
        <translation>Titres</translation>
    </message>
    <message>
        <source>Orthogonal</source>
        <translation>Orthogonal</translation>
    </message>
    <message>
        <source>Bar shadow</source>
        <translation>Ombre des barres</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Perspective</source>
        <translation>Perspective</translation>
    </message>
    <message>
        <source>3D %</source>
        <translation>3D %</translation>
    </message>
    <message>
        <source>Bar width %</source>
        <translation>Largeur des barres %</translation>
    </message>
    <message>
        <source>Bar depth %</source>
        <translation>Profondeur des barres %</translation>
    </message>
    <message>
        <source>3D View</source>
        <translation>Vue 3D</translation>
    </message>
    <message>
        <source>Advance chart editing</source>
        <translation>Édition avancée du graphique</translation>
    </message>
    <message>
        <source>Close window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>From Top:</source>
        <translation>Depuis le haut :</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Police...</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
</context>
<context>
    <name>corvanel::TCodeFreqDlg</name>
    <message>
        <source>Code Frequency</source>
        <translation>Fréquence des codes</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Selected:</source>
        <translation>Sélectionnés :</translation>
    </message>
    <message>
        <source>1 tail</source>
        <translation>unilatéral</translation>
    </message>
    <message>
        <source>2 tails</source>
        <translation>bilatéral</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Rechercher dans :</translation>
    </message>
    <message>
        <source>Tabulate with:</source>
        <translation>Croiser avec :</translation>
    </message>
    <message>
        <source>Codes:</source>
        <translation>Codes :</translation>
    </message>
    <message>
        <source>Count:</source>
        <translation>Compter :</translation>
    </message>
    <message>
        <source>Statistic:</source>
        <translation>Statistique :</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Afficher :</translation>
    </message>
    <message>
        <source>&lt;cases&gt;</source>
        <translation>&lt;cas&gt;</translation>
    </message>
    <message>
        <source>Code </source>
        <translation>Code (</translation>
    </message>
    <message>
        <source> for </source>
        <translation>) par </translation>
    </message>
    <message>
        <source>P value</source>
        <translation>Valeur p</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>Correspondence</source>
        <translation>Correspondances</translation>
    </message>
    <message>
        <source>Heatmap</source>
        <translation>Carte thermique</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: the values of the cases are not available to the statistics.</source>
        <translation>Le fichier %1 ne peut pas être écrit : les valeurs des cas ne sont pas disponibles pour les statistiques.</translation>
    </message>
</context>
<context>
    <name>corvanel::TCodeListDlg</name>
    <message>
        <source>Code list</source>
        <translation>Liste des codes</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Afficher les statistiques</translation>
    </message>
    <message>
        <source>Multiple lines</source>
        <translation>Plusieurs lignes</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>List of codes</source>
        <translation>Liste des codes</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Effectif</translation>
    </message>
    <message>
        <source>Cases</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Hide Statistics</source>
        <translation>Masquer les statistiques</translation>
    </message>
</context>
<context>
    <name>corvanel::TCodeRetrieveDlg</name>
    <message>
        <source>Code retrieval</source>
        <translation>Recherche de codes</translation>
    </message>
    <message>
        <source>Search Expression</source>
        <translation>Expression de recherche</translation>
    </message>
    <message>
        <source>is</source>
        <translation>est</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>n&apos;est pas</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message>
        <source>If:</source>
        <translation>Si :</translation>
    </message>
    <message>
        <source>and</source>
        <translation>et</translation>
    </message>
    <message>
        <source>or</source>
        <translation>ou</translation>
    </message>
    <message>
        <source>Parameter:</source>
        <translation>Paramètre :</translation>
    </message>
    <message>
        <source>Separated by less than:</source>
        <translation>Séparés par moins de :</translation>
    </message>
    <message>
        <source>paragraphs</source>
        <translation>paragraphes</translation>
    </message>
    <message>
        <source>Add variables:</source>
        <translation>Ajouter des variables :</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Search coded segments</source>
        <translation>Rechercher les segments codés</translation>
    </message>
    <message>
        <source>Close dialog</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Rechercher dans :</translation>
    </message>
    <message>
        <source>Codes:</source>
        <translation>Codes :</translation>
    </message>
    <message>
        <source> Search Hits</source>
        <translation> Résultats</translation>
    </message>
    <message>
        <source>Multilines grid</source>
        <translation>Grille multiligne</translation>
    </message>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;aucune&gt;</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Coder</source>
        <translation>Codeur</translation>
    </message>
    <message>
        <source>Group by:</source>
        <translation>Regrouper par :</translation>
    </message>
    <message>
        <source>Code:</source>
        <translation>Code :</translation>
    </message>
    <message>
        <source>Code selected hit</source>
        <translation>Coder le résultat sélectionné</translation>
    </message>
    <message>
        <source>Code all</source>
        <translation>Tout coder</translation>
    </message>
    <message>
        <source>Code all hits</source>
        <translation>Coder tous les résultats</translation>
    </message>
    <message>
        <source>Delete hit from the list</source>
        <translation>Retirer le résultat de la liste</translation>
    </message>
    <message>
        <source>Create coded segments report</source>
        <translation>Créer le rapport des segments codés</translation>
    </message>
    <message>
        <source>Export retrieved segments to new project file</source>
        <translation>Exporter les segments trouvés vers un nouveau projet</translation>
    </message>
    <message>
        <source>Save retrieved segments to disk</source>
        <translation>Enregistrer les segments trouvés sur le disque</translation>
    </message>
    <message>
        <source>Print retrieved segments</source>
        <translation>Imprimer les segments trouvés</translation>
    </message>
    <message>
        <source>These hits were found in another project. Search again to act on them.</source>
        <translation>Ces résultats viennent d&apos;un autre projet. Relancez la recherche pour les utiliser.</translation>
    </message>
    <message>
        <source>The segment of this hit was not found again; it was not coded.</source>
        <translation>Le segment de ce résultat est introuvable ; il n&apos;a pas été codé.</translation>
    </message>
    <message>
        <source>Are you sure you want to code all %1 segments?</source>
        <translation>Voulez-vous vraiment coder les %1 segments ?</translation>
    </message>
    <message>
        <source>Code listing</source>
        <translation>Liste des codages</translation>
    </message>
    <message>
        <source>List of retrieved segments</source>
        <translation>Liste des segments trouvés</translation>
    </message>
</context>
<context>
    <name>corvanel::TCodeSequenceForm</name>
    <message>
        <source>Code Sequences Finder</source>
        <translation>Recherche de séquences de codes</translation>
    </message>
    <message>
        <source>Search criteria</source>
        <translation>Critères de recherche</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Chercher dans :</translation>
    </message>
    <message>
        <source>Add variables:</source>
        <translation>Ajouter les variables :</translation>
    </message>
    <message>
        <source>Any </source>
        <translation>Tout code </translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Choisis</translation>
    </message>
    <message>
        <source>First code:</source>
        <translation>Premier code :</translation>
    </message>
    <message>
        <source>Second code:</source>
        <translation>Second code :</translation>
    </message>
    <message>
        <source>Minimum distance</source>
        <translation>Distance minimale</translation>
    </message>
    <message>
        <source>Start of second segment must follow end of first segment</source>
        <translation>Le second segment doit commencer après la fin du premier</translation>
    </message>
    <message>
        <source>Start of second segment can overlap first segment</source>
        <translation>Le second segment peut commencer dans le premier</translation>
    </message>
    <message>
        <source>Maximum distance</source>
        <translation>Distance maximale</translation>
    </message>
    <message>
        <source>Must be separated by no more than</source>
        <translation>Séparés par au plus</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>Caractères</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Mots</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Paragraphes</translation>
    </message>
    <message>
        <source>Codes</source>
        <translation>Codes</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Chercher</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source> Frequency List </source>
        <translation> Liste des fréquences </translation>
    </message>
    <message>
        <source> Frequency Matrix </source>
        <translation> Matrice des fréquences </translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Afficher :</translation>
    </message>
    <message>
        <source>Frequency of A followed by B</source>
        <translation>Fréquence de A suivi de B</translation>
    </message>
    <message>
        <source>Frequency of B following A</source>
        <translation>Fréquence de B après A</translation>
    </message>
    <message>
        <source>Percent of A followed by B</source>
        <translation>Pourcentage de A suivi de B</translation>
    </message>
    <message>
        <source>Percent of B following A</source>
        <translation>Pourcentage de B après A</translation>
    </message>
    <message>
        <source>Percent of events equal to B</source>
        <translation>Pourcentage des événements égaux à B</translation>
    </message>
    <message>
        <source>Z value</source>
        <translation>Valeur z</translation>
    </message>
    <message>
        <source>Probability</source>
        <translation>Probabilité</translation>
    </message>
    <message>
        <source>Remove unused codes</source>
        <translation>Retirer les codes inutilisés</translation>
    </message>
    <message>
        <source> Search hits</source>
        <translation> Résultats</translation>
    </message>
    <message>
        <source>Multiple lines</source>
        <translation>Lignes multiples</translation>
    </message>
    <message>
        <source>Code A</source>
        <translation>Code A</translation>
    </message>
    <message>
        <source>Code B</source>
        <translation>Code B</translation>
    </message>
    <message>
        <source>Freq A</source>
        <translation>Fréq. A</translation>
    </message>
    <message>
        <source>Freq B</source>
        <translation>Fréq. B</translation>
    </message>
    <message>
        <source>Freq (B | A)</source>
        <translation>Fréq. (B | A)</translation>
    </message>
    <message>
        <source>% of A</source>
        <translation>% de A</translation>
    </message>
    <message>
        <source>Freq (A | B)</source>
        <translation>Fréq. (A | B)</translation>
    </message>
    <message>
        <source>% of B</source>
        <translation>% de B</translation>
    </message>
    <message>
        <source>% Events</source>
        <translation>% événements</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>Prob.</source>
        <translation>Prob.</translation>
    </message>
    <message>
        <source>Code Sequences Finder: </source>
        <translation>Recherche de séquences de codes : </translation>
    </message>
    <message>
        <source> sequence(s)</source>
        <translation> séquence(s)</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>List of sequences</source>
        <translation>Liste des séquences</translation>
    </message>
    <message>
        <source>Grid of sequences</source>
        <translation>Grille des séquences</translation>
    </message>
    <message>
        <source>Sequence segments</source>
        <translation>Segments des séquences</translation>
    </message>
    <message>
        <source>Sequence list</source>
        <translation>Liste des séquences</translation>
    </message>
    <message>
        <source>Sequence matrix</source>
        <translation>Matrice des séquences</translation>
    </message>
</context>
<context>
    <name>corvanel::TCoderStat</name>
    <message>
        <source>Inter-coders agreement</source>
        <translation>Accord entre codeurs</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Chercher dans :</translation>
    </message>
    <message>
        <source>Coders:</source>
        <translation>Codeurs :</translation>
    </message>
    <message>
        <source>Agreement criterion:</source>
        <translation>Critère d&apos;accord :</translation>
    </message>
    <message>
        <source>Presence or absence in case</source>
        <translation>Présence ou absence dans le cas</translation>
    </message>
    <message>
        <source>Frequency of codes in case</source>
        <translation>Fréquence des codes dans le cas</translation>
    </message>
    <message>
        <source>Code importance (% of words)</source>
        <translation>Importance du code (% des mots)</translation>
    </message>
    <message>
        <source>Segments must overlap</source>
        <translation>Les segments doivent se chevaucher</translation>
    </message>
    <message>
        <source>Overlap:</source>
        <translation>Chevauchement :</translation>
    </message>
    <message>
        <source>Statistic:</source>
        <translation>Statistique :</translation>
    </message>
    <message>
        <source>Free marginal  (50% chance)</source>
        <translation>Marges libres  (50 % de hasard)</translation>
    </message>
    <message>
        <source>Scott&apos;s Pi</source>
        <translation>Pi de Scott</translation>
    </message>
    <message>
        <source>Krippendorff&apos;s Alpha</source>
        <translation>Alpha de Krippendorff</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Chercher</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save agreement table to disk</source>
        <translation>Enregistrer la table d&apos;accord sur disque</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Print agreement table</source>
        <translation>Imprimer la table d&apos;accord</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>List of hits</source>
        <translation>Liste des résultats</translation>
    </message>
    <message>
        <source>Multiple lines</source>
        <translation>Lignes multiples</translation>
    </message>
    <message>
        <source>Save segments to disk</source>
        <translation>Enregistrer les segments sur disque</translation>
    </message>
    <message>
        <source>Print segment list</source>
        <translation>Imprimer la liste des segments</translation>
    </message>
    <message>
        <source>Cannot analyze more than 10 coders at a time. </source>
        <translation>Impossible d&apos;analyser plus de 10 codeurs à la fois. </translation>
    </message>
    <message>
        <source>To support higher number of coders, please contact Hestermoor.</source>
        <translation>Pour analyser plus de codeurs, veuillez contacter Hestermoor.</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Coder</source>
        <translation>Codeur</translation>
    </message>
    <message>
        <source>Agree with</source>
        <translation>D&apos;accord avec</translation>
    </message>
    <message>
        <source>Disagree with</source>
        <translation>En désaccord avec</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>% Agreement</source>
        <translation>% d&apos;accord</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Coders agreement</source>
        <translation>Accord entre codeurs</translation>
    </message>
    <message>
        <source>FREE MARGINAL</source>
        <translation>MARGES LIBRES</translation>
    </message>
    <message>
        <source>SCOTT&apos;S PI</source>
        <translation>PI DE SCOTT</translation>
    </message>
    <message>
        <source>ALPHA</source>
        <translation>ALPHA</translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>CODE</translation>
    </message>
    <message>
        <source>AGREE ABSENT</source>
        <translation>ACCORD (ABSENCE)</translation>
    </message>
    <message>
        <source>AGREE PRESENT</source>
        <translation>ACCORD (PRÉSENCE)</translation>
    </message>
    <message>
        <source>DISAGREE</source>
        <translation>DÉSACCORD</translation>
    </message>
    <message>
        <source>PERCENT</source>
        <translation>POURCENTAGE</translation>
    </message>
    <message>
        <source>TOTAL</source>
        <translation>TOTAL</translation>
    </message>
    <message>
        <source>Coders segments</source>
        <translation>Segments des codeurs</translation>
    </message>
    <message>
        <source>Coded cases</source>
        <translation>Cas codés</translation>
    </message>
</context>
<context>
    <name>corvanel::TCommentDlg</name>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
</context>
<context>
    <name>corvanel::TComputeVarDlg</name>
    <message>
        <source>Occurrence</source>
        <translation>Occurrence</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Fréquence</translation>
    </message>
    <message>
        <source>Word count</source>
        <translation>Nombre de mots</translation>
    </message>
    <message>
        <source>Rate per 1000 words</source>
        <translation>Taux pour 1000 mots</translation>
    </message>
    <message>
        <source>Compute Variables</source>
        <translation>Calculer des variables</translation>
    </message>
    <message>
        <source>Statistic:</source>
        <translation>Statistique :</translation>
    </message>
    <message>
        <source>Codes:</source>
        <translation>Codes :</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Chercher dans :</translation>
    </message>
    <message>
        <source>Variable name:</source>
        <translation>Nom de la variable :</translation>
    </message>
    <message>
        <source>Variables prefix:</source>
        <translation>Préfixe des variables :</translation>
    </message>
    <message>
        <source>Can&apos;t store values in </source>
        <translation>Impossible d&apos;enregistrer les valeurs dans </translation>
    </message>
    <message>
        <source>Too many variables!</source>
        <translation>Trop de variables !</translation>
    </message>
    <message>
        <source>Do you want to create </source>
        <translation>Voulez-vous créer </translation>
    </message>
    <message>
        <source> variable(s) and replace </source>
        <translation> variable(s) et en remplacer </translation>
    </message>
    <message>
        <source> variable(s)?</source>
        <translation> variable(s) ?</translation>
    </message>
    <message>
        <source>The values of %1 could not be stored in %2 case(s).</source>
        <translation>Les valeurs de %1 n&apos;ont pu être enregistrées dans %2 cas.</translation>
    </message>
    <message>
        <source>The variable %1 could not be added to the case table:</source>
        <translation>La variable %1 n&apos;a pu être ajoutée à la table des cas :</translation>
    </message>
    <message>
        <source>The variables %1 could not be added to the case table:</source>
        <translation>Les variables %1 n&apos;ont pu être ajoutées à la table des cas :</translation>
    </message>
    <message>
        <source>The case table is unchanged.</source>
        <translation>La table des cas n&apos;a pas été modifiée.</translation>
    </message>
    <message>
        <source>The values of %1 could not be stored in the case table:</source>
        <translation>Les valeurs de %1 n&apos;ont pas pu être enregistrées dans la table des cas :</translation>
    </message>
</context>
<context>
    <name>corvanel::TDelCodeDlg</name>
    <message>
        <source>Delete segment codes</source>
        <translation>Supprimer les codes des segments</translation>
    </message>
    <message>
        <source>&amp;Select all</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Deselect all</source>
        <translation>Tout &amp;désélectionner</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>corvanel::TDelVarDlg</name>
    <message>
        <source>Delete variables</source>
        <translation>Supprimer des variables</translation>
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
        <source>Existing variables:</source>
        <translation>Variables existantes :</translation>
    </message>
    <message>
        <source>Variables to delete:</source>
        <translation>Variables à supprimer :</translation>
    </message>
</context>
<context>
    <name>corvanel::TDendrogram</name>
    <message>
        <source>Codes co-occurrence analysis</source>
        <translation>Analyse des cooccurrences de codes</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Dendrogram</source>
        <translation>Dendrogramme</translation>
    </message>
    <message>
        <source>2D Map</source>
        <translation>Carte 2D</translation>
    </message>
    <message>
        <source>3D Map</source>
        <translation>Carte 3D</translation>
    </message>
    <message>
        <source>Proximity</source>
        <translation>Proximité</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Rechercher dans :</translation>
    </message>
    <message>
        <source>Codes:</source>
        <translation>Codes :</translation>
    </message>
    <message>
        <source>Clustering</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Codes</source>
        <translation>Codes</translation>
    </message>
    <message>
        <source>Cases</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Within case</source>
        <translation>Dans le cas</translation>
    </message>
    <message>
        <source>Window of n paragraphs</source>
        <translation>Fenêtre de n paragraphes</translation>
    </message>
    <message>
        <source>Segment overlap</source>
        <translation>Chevauchement de segments</translation>
    </message>
    <message>
        <source>Same segment</source>
        <translation>Même segment</translation>
    </message>
    <message>
        <source>Nb of paragraphs:</source>
        <translation>Nb de paragraphes :</translation>
    </message>
    <message>
        <source>Jaccard&apos;s coefficient (occurrence)</source>
        <translation>Coefficient de Jaccard (occurrence)</translation>
    </message>
    <message>
        <source>Sorensen&apos;s coefficient (occurrence)</source>
        <translation>Coefficient de Sorensen (occurrence)</translation>
    </message>
    <message>
        <source>Ochiai&apos;s coefficient (occurrence)</source>
        <translation>Coefficient d&apos;Ochiai (occurrence)</translation>
    </message>
    <message>
        <source>Cosine theta (frequency)</source>
        <translation>Cosinus thêta (fréquence)</translation>
    </message>
    <message>
        <source>Inclusion index (occurrence)</source>
        <translation>Indice d&apos;inclusion (occurrence)</translation>
    </message>
    <message>
        <source>Occurrence:</source>
        <translation>Occurrence :</translation>
    </message>
    <message>
        <source>Index:</source>
        <translation>Indice :</translation>
    </message>
    <message>
        <source>Code occurrences</source>
        <translation>Occurrences des codes</translation>
    </message>
    <message>
        <source>Code frequencies</source>
        <translation>Fréquences des codes</translation>
    </message>
    <message>
        <source>Number of words</source>
        <translation>Nombre de mots</translation>
    </message>
    <message>
        <source>Percent of words</source>
        <translation>Pourcentage de mots</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Données :</translation>
    </message>
    <message>
        <source>Agglomeration Order</source>
        <translation>Ordre d&apos;agrégation</translation>
    </message>
    <message>
        <source>Similarity Index</source>
        <translation>Indice de similarité</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Agrandir</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Save cluster to disk</source>
        <translation>Enregistrer les classes sur disque</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>No. clusters:</source>
        <translation>Nb de classes :</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Affichage :</translation>
    </message>
    <message>
        <source>Cooccurrence</source>
        <translation>Cooccurrence</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>Similarité</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Les deux</translation>
    </message>
    <message>
        <source>Matrix:</source>
        <translation>Matrice :</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Not available yet!</source>
        <translation>Pas encore disponible !</translation>
    </message>
    <message>
        <source>Cannot compute similarity on less than two codes!</source>
        <translation>Impossible de calculer la similarité sur moins de deux codes !</translation>
    </message>
    <message>
        <source>Computing similarity matrix</source>
        <translation>Calcul de la matrice de similarité</translation>
    </message>
    <message>
        <source>Cannot compute similarity matrix! At least 2 codes must me selected.</source>
        <translation>Impossible de calculer la matrice de similarité ! Il faut choisir au moins 2 codes.</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>Computing cluster analysis</source>
        <translation>Calcul de la classification</translation>
    </message>
    <message>
        <source>No code found!</source>
        <translation>Aucun code trouvé !</translation>
    </message>
    <message>
        <source>Not enough cases with codes for co-occurrences analysis!</source>
        <translation>Pas assez de cas codés pour l&apos;analyse des cooccurrences !</translation>
    </message>
    <message>
        <source>Group 1</source>
        <translation>Groupe 1</translation>
    </message>
    <message>
        <source>Cluster Analysis Statistics</source>
        <translation>Statistiques de la classification</translation>
    </message>
    <message>
        <source>Code:</source>
        <translation>Code :</translation>
    </message>
    <message>
        <source>Case:</source>
        <translation>Cas :</translation>
    </message>
    <message>
        <source>Multidimensional scaling options</source>
        <translation>Options du positionnement multidimensionnel</translation>
    </message>
    <message>
        <source>Real time animation</source>
        <translation>Animation en temps réel</translation>
    </message>
    <message>
        <source>Classical scaling</source>
        <translation>Positionnement classique</translation>
    </message>
    <message>
        <source>Randomized location</source>
        <translation>Position aléatoire</translation>
    </message>
    <message>
        <source>Seed:</source>
        <translation>Graine :</translation>
    </message>
    <message>
        <source>RSQ optimization</source>
        <translation>Optimisation du RSQ</translation>
    </message>
    <message>
        <source>Isotonic regression</source>
        <translation>Régression isotonique</translation>
    </message>
    <message>
        <source>Tolerance:</source>
        <translation>Tolérance :</translation>
    </message>
    <message>
        <source>Maximum Iterations:</source>
        <translation>Itérations maximum :</translation>
    </message>
    <message>
        <source>Initial configuration:</source>
        <translation>Configuration initiale :</translation>
    </message>
    <message>
        <source>Chart options</source>
        <translation>Options du graphique</translation>
    </message>
    <message>
        <source>Zoom Reset</source>
        <translation>Zoom initial</translation>
    </message>
    <message>
        <source>New random location</source>
        <translation>Nouvelle position aléatoire</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>Copy as bitmap</source>
        <translation>Copier en bitmap</translation>
    </message>
    <message>
        <source>Copy as Metafile</source>
        <translation>Copier en métafichier</translation>
    </message>
    <message>
        <source>Show walls</source>
        <translation>Afficher les parois</translation>
    </message>
    <message>
        <source>Flip axes</source>
        <translation>Permuter les axes</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Pivoter</translation>
    </message>
    <message>
        <source>Animated rotation</source>
        <translation>Rotation animée</translation>
    </message>
    <message>
        <source>Copy as metafile</source>
        <translation>Copier en métafichier</translation>
    </message>
    <message>
        <source>Save proximity table</source>
        <translation>Enregistrer la table de proximité</translation>
    </message>
    <message>
        <source>Print proximity table</source>
        <translation>Imprimer la table de proximité</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Co-occurrences with </source>
        <translation>Cooccurrences avec </translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>CODE</translation>
    </message>
    <message>
        <source>CASE</source>
        <translation>CAS</translation>
    </message>
    <message>
        <source>Jaccard</source>
        <translation>Jaccard</translation>
    </message>
    <message>
        <source>Sorensen</source>
        <translation>Sorensen</translation>
    </message>
    <message>
        <source>Ochiai</source>
        <translation>Ochiai</translation>
    </message>
    <message>
        <source>Cosine</source>
        <translation>Cosinus</translation>
    </message>
    <message>
        <source>Inclusion</source>
        <translation>Inclusion</translation>
    </message>
    <message>
        <source>SIMILARITY</source>
        <translation>SIMILARITÉ</translation>
    </message>
    <message>
        <source>CO-OCCURS</source>
        <translation>COOCCURRENT</translation>
    </message>
    <message>
        <source>DO NOT</source>
        <translation>NON COOCCURRENT</translation>
    </message>
    <message>
        <source>IS ABSENT</source>
        <translation>ABSENT</translation>
    </message>
</context>
<context>
    <name>corvanel::TEditCodeDlg</name>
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
    <message>
        <source>A code or category name cannot begin with &quot;[&quot; nor hold &quot;\&quot;, a tab, &quot;:&quot;, &quot;&amp;&quot;, &quot;%&quot;, &quot;|&quot;, &quot;¦&quot; or characters that the project file cannot store.</source>
        <translation>Un nom de code ou de catégorie ne peut pas commencer par « [ » ni contenir « \ », une tabulation, « : », « &amp; », « % », « | », « ¦ » ou des caractères que le fichier du projet ne peut pas enregistrer.</translation>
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
        <source>Code definition</source>
        <translation>Définition du code</translation>
    </message>
    <message>
        <source>Code name:</source>
        <translation>Nom du code :</translation>
    </message>
    <message>
        <source>Under:</source>
        <translation>Sous :</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Couleur :</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description :</translation>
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
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personnalisée...</translation>
    </message>
    <message>
        <source>The description holds characters that the project file cannot store.</source>
        <translation>La description contient des caractères que le fichier du projet ne peut pas enregistrer.</translation>
    </message>
    <message>
        <source>Code name required</source>
        <translation>Nom de code requis</translation>
    </message>
    <message>
        <source>Category name required</source>
        <translation>Nom de catégorie requis</translation>
    </message>
    <message>
        <source>Code name already exists!</source>
        <translation>Ce nom de code existe déjà !</translation>
    </message>
</context>
<context>
    <name>corvanel::TFindCodeDlg</name>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Rechercher :</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TFindDialog</name>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Rechercher :</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>Rem&amp;placer par :</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Mot &amp;entier seulement</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>Respecter la &amp;casse</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Vers le &amp;haut</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Vers le &amp;bas</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>Remplacer &amp;tout</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TGraphDlg</name>
    <message>
        <source>Chart</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>Barchart</source>
        <translation>Histogramme</translation>
    </message>
    <message>
        <source>Line chart</source>
        <translation>Courbes</translation>
    </message>
    <message>
        <source>3D View</source>
        <translation>Vue 3D</translation>
    </message>
    <message>
        <source>Exchange variables</source>
        <translation>Échanger les variables</translation>
    </message>
    <message>
        <source>Edit chart</source>
        <translation>Modifier le graphique</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>Copy as bitmap</source>
        <translation>Copier en bitmap</translation>
    </message>
    <message>
        <source>Copy as Metafile</source>
        <translation>Copier en métafichier</translation>
    </message>
    <message>
        <source>Save chart</source>
        <translation>Enregistrer le graphique</translation>
    </message>
    <message>
        <source>Open chart</source>
        <translation>Ouvrir un graphique</translation>
    </message>
    <message>
        <source>Print chart</source>
        <translation>Imprimer le graphique</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Please select rows to chart</source>
        <translation>Veuillez sélectionner les lignes à représenter</translation>
    </message>
</context>
<context>
    <name>corvanel::THeatMapDlg</name>
    <message>
        <source>Heatmap: % of cases</source>
        <translation>Carte thermique : % des cas</translation>
    </message>
    <message>
        <source>Heatmap: % of codes</source>
        <translation>Carte thermique : % des codes</translation>
    </message>
    <message>
        <source>Heatmap: % of coded words</source>
        <translation>Carte thermique : % des mots codés</translation>
    </message>
    <message>
        <source>Heatmap: % of text</source>
        <translation>Carte thermique : % du texte</translation>
    </message>
    <message>
        <source>Heatmap</source>
        <translation>Carte thermique</translation>
    </message>
    <message>
        <source>Code Dendrogram</source>
        <translation>Dendrogramme des codes</translation>
    </message>
    <message>
        <source>Group Dendrogram</source>
        <translation>Dendrogramme des groupes</translation>
    </message>
    <message>
        <source>Clustering Statistics</source>
        <translation>Statistiques de classification</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Enregistrer sur le disque</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Lignes</translation>
    </message>
    <message>
        <source>Clustering of rows</source>
        <translation>Classification des lignes</translation>
    </message>
    <message>
        <source>No. clusters:</source>
        <translation>Nb de classes :</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Trier par :</translation>
    </message>
    <message>
        <source>Code name</source>
        <translation>Nom du code</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Fréquence</translation>
    </message>
    <message>
        <source>Codebook order</source>
        <translation>Ordre du livre de codes</translation>
    </message>
    <message>
        <source>Columns:</source>
        <translation>Colonnes :</translation>
    </message>
    <message>
        <source>Clustering of columns</source>
        <translation>Classification des colonnes</translation>
    </message>
    <message>
        <source>Monochrome #1</source>
        <translation>Monochrome n° 1</translation>
    </message>
    <message>
        <source>Monochome #2</source>
        <translation>Monochrome n° 2</translation>
    </message>
    <message>
        <source>Multicolor #1</source>
        <translation>Multicolore n° 1</translation>
    </message>
    <message>
        <source>Multicolor #2</source>
        <translation>Multicolore n° 2</translation>
    </message>
    <message>
        <source>Multicolor #3</source>
        <translation>Multicolore n° 3</translation>
    </message>
    <message>
        <source>Gray scale</source>
        <translation>Niveaux de gris</translation>
    </message>
    <message>
        <source>Set limits...</source>
        <translation>Fixer les limites...</translation>
    </message>
    <message>
        <source>Colors: </source>
        <translation>Couleurs : </translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum :</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum :</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>  &amp;Go</source>
        <translation>  &amp;Voir</translation>
    </message>
    <message>
        <source>View hits for selected cells</source>
        <translation>Voir les résultats des cellules choisies</translation>
    </message>
    <message>
        <source>Show hits</source>
        <translation>Afficher les résultats</translation>
    </message>
    <message>
        <source>Agglomeration Order</source>
        <translation>Ordre d&apos;agrégation</translation>
    </message>
    <message>
        <source>Similarity Index</source>
        <translation>Indice de similarité</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Affichage :</translation>
    </message>
    <message>
        <source>Code x Code</source>
        <translation>Code x code</translation>
    </message>
    <message>
        <source>Group x Group</source>
        <translation>Groupe x groupe</translation>
    </message>
    <message>
        <source>Clustering</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Word by Word matrix</source>
        <translation>Matrice code par code</translation>
    </message>
    <message>
        <source>Group by Group matrix</source>
        <translation>Matrice groupe par groupe</translation>
    </message>
    <message>
        <source>Clustering statistics</source>
        <translation>Statistiques de classification</translation>
    </message>
    <message>
        <source>Code x Code co-occurrences</source>
        <translation>Cooccurrences code x code</translation>
    </message>
    <message>
        <source>Group x Group co-occurrences</source>
        <translation>Cooccurrences groupe x groupe</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Nœud</translation>
    </message>
    <message>
        <source>Group 1</source>
        <translation>Groupe 1</translation>
    </message>
    <message>
        <source>Group 2</source>
        <translation>Groupe 2</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>Similarité</translation>
    </message>
    <message>
        <source>Clustering progress of rows</source>
        <translation>Progression de la classification des lignes</translation>
    </message>
    <message>
        <source>Clustering progress of columns</source>
        <translation>Progression de la classification des colonnes</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::THeatmapScaleDlg</name>
    <message>
        <source>Heatmap Scale Limits</source>
        <translation>Limites de l&apos;échelle de la carte thermique</translation>
    </message>
    <message>
        <source>Minimum value:</source>
        <translation>Valeur minimale :</translation>
    </message>
    <message>
        <source>Maximum value:</source>
        <translation>Valeur maximale :</translation>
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
        <source>The minimum value must be lower than the maximum value</source>
        <translation>La valeur minimale doit être inférieure à la valeur maximale</translation>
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
    <name>corvanel::THitDlg</name>
    <message>
        <source>List of hits</source>
        <translation>Liste des résultats</translation>
    </message>
    <message>
        <source>RECNO</source>
        <translation>N° ENR</translation>
    </message>
    <message>
        <source>CASE</source>
        <translation>CAS</translation>
    </message>
    <message>
        <source>VARIABLE</source>
        <translation>VARIABLE</translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>CODE</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEXTE</translation>
    </message>
    <message>
        <source>Multilines grid</source>
        <translation>Grille multiligne</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save table to disk</source>
        <translation>Enregistrer le tableau sur le disque</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Print table</source>
        <translation>Imprimer le tableau</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Heatmap Hits</source>
        <translation>Résultats de la carte thermique</translation>
    </message>
    <message>
        <source>Heatmap hits</source>
        <translation>Résultats de la carte thermique</translation>
    </message>
    <message>
        <source>DOCUMENT</source>
        <translation>DOCUMENT</translation>
    </message>
</context>
<context>
    <name>corvanel::TImportAccessDlg</name>
    <message>
        <source>Import MS Access file</source>
        <translation>Importer un fichier MS Access</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>Nom du fichier :</translation>
    </message>
    <message>
        <source>Table name:</source>
        <translation>Nom de la table :</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Preview &lt;&lt;</source>
        <translation>Aperçu &lt;&lt;</translation>
    </message>
    <message>
        <source>Preview &gt;&gt;</source>
        <translation>Aperçu &gt;&gt;</translation>
    </message>
    <message>
        <source>MS Access</source>
        <translation>MS Access</translation>
    </message>
</context>
<context>
    <name>corvanel::TImportExcelForm</name>
    <message>
        <source>Import </source>
        <translation>Importer </translation>
    </message>
    <message>
        <source>Sheet:</source>
        <translation>Feuille :</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Plage :</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tout</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&lt;&lt; Preview</source>
        <translation>&lt;&lt; Aperçu</translation>
    </message>
    <message>
        <source>Preview &gt;&gt;</source>
        <translation>Aperçu &gt;&gt;</translation>
    </message>
    <message>
        <source>Not a valid range</source>
        <translation>Plage non valide</translation>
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
    <name>corvanel::TKeepNote</name>
    <message>
        <source>The notes file %1 cannot be read: %2</source>
        <translation>Le fichier de notes %1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>The notes file %1 could not be read, so it is not written over.</source>
        <translation>Le fichier de notes %1 n&apos;a pas pu être lu ; il n&apos;est donc pas remplacé.</translation>
    </message>
    <message>
        <source>The notes file %1 cannot be written.</source>
        <translation>Le fichier de notes %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>F&amp;ormat</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>&amp;Save as...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>Printer setup...</source>
        <translation>Configuration de l&apos;imprimante...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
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
        <source>&amp;Cut</source>
        <translation>&amp;Couper</translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation>C&amp;opier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>&amp;Erase</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Rechercher...</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Remplacer...</translation>
    </message>
    <message>
        <source>&amp;Font...</source>
        <translation>&amp;Police...</translation>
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
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Notes on project </source>
        <translation>Notes sur le projet </translation>
    </message>
    <message>
        <source>Are you sure you want to clear this text?</source>
        <translation>Voulez-vous vraiment effacer ce texte ?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Rich text (*.rtf);;All files (*)</source>
        <translation>Texte enrichi (*.rtf);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>Le fichier %1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be written.</source>
        <translation>Le fichier %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Text to find:</source>
        <translation>Texte à rechercher :</translation>
    </message>
    <message>
        <source>The text was not found.</source>
        <translation>Le texte est introuvable.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Remplacer par :</translation>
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
        <source>Cannot read the codes of %1</source>
        <translation>Impossible de lire les codes de %1</translation>
    </message>
    <message>
        <source>Cannot write the codes to %1</source>
        <translation>Impossible d’écrire les codes dans %1</translation>
    </message>
    <message>
        <source>Modify category </source>
        <translation>Modifier la catégorie </translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Category already exists!</source>
        <translation>Cette catégorie existe déjà !</translation>
    </message>
    <message>
        <source>the code %1 and all related codings</source>
        <translation>le code %1 et tous les codages associés</translation>
    </message>
    <message>
        <source>the category %1 and its %2 code(s)</source>
        <translation>la catégorie %1 et ses %2 code(s)</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1</source>
        <translation>Voulez-vous vraiment supprimer %1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source> Corvanel project file (*.lpj *.ppj);;Numbrix data file (*.dbf)</source>
        <translation> Fichier de projet Corvanel (*.lpj *.ppj);;Fichier de données Numbrix (*.dbf)</translation>
    </message>
    <message>
        <source>Do you want to merge the codes in this project to the existing coding system?</source>
        <translation>Voulez-vous fusionner les codes de ce projet avec le système de codes existant ?</translation>
    </message>
    <message>
        <source>Are you sure you want to override the existing codes?</source>
        <translation>Voulez-vous vraiment remplacer les codes existants ?</translation>
    </message>
    <message>
        <source>Merge resulted in %1 new categorie(s) and %2 new code(s).</source>
        <translation>La fusion a ajouté %1 nouvelle(s) catégorie(s) et %2 nouveau(x) code(s).</translation>
    </message>
    <message>
        <source>String not found!</source>
        <translation>Chaîne introuvable !</translation>
    </message>
    <message>
        <source>Open/close window</source>
        <translation>Ouvrir/fermer la fenêtre</translation>
    </message>
    <message>
        <source>Open/close section</source>
        <translation>Ouvrir/fermer la section</translation>
    </message>
    <message>
        <source>Maximize/restore window</source>
        <translation>Agrandir/restaurer la fenêtre</translation>
    </message>
    <message>
        <source> Corvanel project file</source>
        <translation> Fichier de projet Corvanel</translation>
    </message>
    <message>
        <source>Numbrix data file</source>
        <translation>Fichier de données Numbrix</translation>
    </message>
    <message>
        <source> CASES: (Filtered: %1/%2)</source>
        <translation> CAS : (Filtrés : %1/%2)</translation>
    </message>
    <message>
        <source>Cannot create index: </source>
        <translation>Impossible de créer l&apos;index : </translation>
    </message>
    <message>
        <source>Are you sure you want to delete this case?</source>
        <translation>Voulez-vous vraiment supprimer ce cas ?</translation>
    </message>
    <message>
        <source>Are you sure you want to deleted the current case?</source>
        <translation>Voulez-vous vraiment supprimer le cas courant ?</translation>
    </message>
    <message>
        <source>Cannot delete all variables!</source>
        <translation>Impossible de supprimer toutes les variables !</translation>
    </message>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>Voulez-vous vraiment supprimer </translation>
    </message>
    <message>
        <source> variable(s)?</source>
        <translation> variable(s) ?</translation>
    </message>
    <message>
        <source>Do you want to add </source>
        <translation>Voulez-vous ajouter </translation>
    </message>
    <message>
        <source> to the list of values?</source>
        <translation> à la liste des valeurs ?</translation>
    </message>
    <message>
        <source>Invalid value</source>
        <translation>Valeur non valide</translation>
    </message>
    <message>
        <source>The program settings could not be saved to %1</source>
        <translation>Les paramètres du programme n&apos;ont pas pu être enregistrés dans %1</translation>
    </message>
    <message>
        <source>Are you sure you want to remove all codings?</source>
        <translation>Voulez-vous vraiment retirer tous les codages ?</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Type YES to confirm removal of all codings</source>
        <translation>Tapez YES pour confirmer le retrait de tous les codages</translation>
    </message>
    <message>
        <source>Aborted!</source>
        <translation>Abandon !</translation>
    </message>
    <message>
        <source>No lost code had been found!</source>
        <translation>Aucun code perdu n&apos;a été trouvé !</translation>
    </message>
    <message>
        <source> codes have been retrieved</source>
        <translation> codes ont été retrouvés</translation>
    </message>
    <message>
        <source>CODE:</source>
        <translation>CODE :</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Coder</translation>
    </message>
    <message>
        <source>Remove...</source>
        <translation>Retirer...</translation>
    </message>
    <message>
        <source>Category: </source>
        <translation>Catégorie : </translation>
    </message>
    <message>
        <source>Code: </source>
        <translation>Code : </translation>
    </message>
    <message>
        <source>Date: </source>
        <translation>Date : </translation>
    </message>
    <message>
        <source>Coder: </source>
        <translation>Codeur : </translation>
    </message>
    <message>
        <source>The code &quot;%1&quot; is not in the codebook. Add it in the code tree first.</source>
        <translation>Le code « %1 » n&apos;est pas dans la liste des codes. Ajoutez-le d&apos;abord dans l&apos;arbre des codes.</translation>
    </message>
    <message>
        <source>These code names in %1 are not valid and were left out: %2</source>
        <translation>Ces noms de codes de %1 ne sont pas valides et ont été écartés : %2</translation>
    </message>
    <message>
        <source>%1 holds a second list of codes; only the first one is used, and the second is removed when the codes are next saved.</source>
        <translation>%1 contient une seconde liste de codes ; seule la première est utilisée, et la seconde est supprimée au prochain enregistrement des codes.</translation>
    </message>
    <message>
        <source>Archive file</source>
        <translation>Fichier d’archive</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Extract ZIP file into wich folder</source>
        <translation>Extraire le fichier ZIP dans quel dossier</translation>
    </message>
    <message>
        <source>Do you want to overwrite the </source>
        <translation>Voulez-vous écraser le projet </translation>
    </message>
    <message>
        <source> project?</source>
        <translation> ?</translation>
    </message>
    <message>
        <source>The folder already holds these files of the archive: %1. Do you want to overwrite them?</source>
        <translation>Le dossier contient déjà ces fichiers de l’archive : %1. Voulez-vous les écraser ?</translation>
    </message>
    <message>
        <source>Export Data</source>
        <translation>Exporter les données</translation>
    </message>
    <message>
        <source>%1 holds at most %2 characters: the longer text was not stored.</source>
        <translation>%1 contient au plus %2 caractères : le texte plus long n&apos;a pas été enregistré.</translation>
    </message>
    <message>
        <source>%1 holds at most %2 bytes: the longer text was not stored.</source>
        <translation>%1 contient au plus %2 octets : le texte plus long n&apos;a pas été enregistré.</translation>
    </message>
</context>
<context>
    <name>corvanel::TMergeDlg</name>
    <message>
        <source>Merge Projects</source>
        <translation>Fusionner des projets</translation>
    </message>
    <message>
        <source>Documents to match:</source>
        <translation>Documents à apparier :</translation>
    </message>
    <message>
        <source>Other matching variables:</source>
        <translation>Autres variables d&apos;appariement :</translation>
    </message>
    <message>
        <source>Match result</source>
        <translation>Résultat de l&apos;appariement</translation>
    </message>
    <message>
        <source>Import coding</source>
        <translation>Importer le codage</translation>
    </message>
    <message>
        <source>Import unmatched cases</source>
        <translation>Importer les cas non appariés</translation>
    </message>
    <message>
        <source>Import selected variables</source>
        <translation>Importer les variables choisies</translation>
    </message>
    <message>
        <source>New variables:</source>
        <translation>Nouvelles variables :</translation>
    </message>
    <message>
        <source>Create a backup of the current project</source>
        <translation>Créer une sauvegarde du projet courant</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Fusionner</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Variables of the same name but of another type are not merged: %1</source>
        <translation>Les variables de même nom mais d&apos;un autre type ne sont pas fusionnées : %1</translation>
    </message>
    <message>
        <source>Error! Identical keys!</source>
        <translation>Erreur ! Clés identiques !</translation>
    </message>
    <message>
        <source> new coding</source>
        <translation> nouveau codage</translation>
    </message>
    <message>
        <source> new codings</source>
        <translation> nouveaux codages</translation>
    </message>
    <message>
        <source> existing coding</source>
        <translation> codage existant</translation>
    </message>
    <message>
        <source> existing codings</source>
        <translation> codages existants</translation>
    </message>
    <message>
        <source> new case</source>
        <translation> nouveau cas</translation>
    </message>
    <message>
        <source> new cases</source>
        <translation> nouveaux cas</translation>
    </message>
    <message>
        <source> existing case</source>
        <translation> cas existant</translation>
    </message>
    <message>
        <source> existing cases</source>
        <translation> cas existants</translation>
    </message>
    <message>
        <source> new variable</source>
        <translation> nouvelle variable</translation>
    </message>
    <message>
        <source> news variables</source>
        <translation> nouvelles variables</translation>
    </message>
    <message>
        <source>The projects could not be merged; the open project is as it was before the merge.

%1</source>
        <translation>Les projets n&apos;ont pas pu être fusionnés ; le projet ouvert est tel qu&apos;il était avant la fusion.

%1</translation>
    </message>
    <message>
        <source>Cannot merge a file to itself!</source>
        <translation>Impossible de fusionner un fichier avec lui-même !</translation>
    </message>
    <message>
        <source>Cannot merge this file! No matching document variable.</source>
        <translation>Impossible de fusionner ce fichier ! Aucune variable document correspondante.</translation>
    </message>
    <message>
        <source> new variable(s)</source>
        <translation> nouvelle(s) variable(s)</translation>
    </message>
    <message>
        <source> new case(s)</source>
        <translation> nouveau(x) cas</translation>
    </message>
    <message>
        <source> new coded segment(s)</source>
        <translation> nouveau(x) segment(s) codé(s)</translation>
    </message>
    <message>
        <source> unmatched coded segment(s)</source>
        <translation> segment(s) codé(s) non apparié(s)</translation>
    </message>
    <message>
        <source>The projects were not merged; the open project is unchanged.

%1</source>
        <translation>Les projets n&apos;ont pas été fusionnés ; le projet ouvert est inchangé.

%1</translation>
    </message>
    <message>
        <source>The projects could not be merged, and the open project could not be put back as it was before the merge: %1

It was closed; it is put back as it was when it is next opened.

%2</source>
        <translation>Les projets n&apos;ont pas pu être fusionnés, et le projet ouvert n&apos;a pas pu être remis dans son état d&apos;avant la fusion : %1

Il a été fermé ; il sera remis dans cet état à sa prochaine ouverture.

%2</translation>
    </message>
    <message>
        <source>The projects could not be merged, and the open project could not be put back as it was before the merge: %1

It is put back as it was when it is next opened.

%2</source>
        <translation>Les projets n&apos;ont pas pu être fusionnés, et le projet ouvert n&apos;a pas pu être remis dans son état d&apos;avant la fusion : %1

Il sera remis dans cet état à sa prochaine ouverture.

%2</translation>
    </message>
</context>
<context>
    <name>corvanel::TMergedHitDlg</name>
    <message>
        <source>Merge result</source>
        <translation>Résultat de la fusion</translation>
    </message>
    <message>
        <source>Coding added</source>
        <translation>Codage ajouté</translation>
    </message>
    <message>
        <source>Coding not found</source>
        <translation>Codage introuvable</translation>
    </message>
    <message>
        <source>Not sure (%1)</source>
        <translation>Incertains (%1)</translation>
    </message>
    <message>
        <source>Multiline cells</source>
        <translation>Cellules multilignes</translation>
    </message>
    <message>
        <source>Assign code to text</source>
        <translation>Attribuer le code au texte</translation>
    </message>
    <message>
        <source>Close dialog</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Cas</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Coder</source>
        <translation>Codeur</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Resize text selection</source>
        <translation>Redimensionner la sélection de texte</translation>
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
    <message>
        <source>All data format</source>
        <translation>Tous les formats de données</translation>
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
        <source>SPSS for Windows (*.sav *.zsav *.por)</source>
        <translation>SPSS pour Windows (*.sav *.zsav *.por)</translation>
    </message>
    <message>
        <source>dBase (*.dbf)</source>
        <translation>dBase (*.dbf)</translation>
    </message>
    <message>
        <source>Import data file</source>
        <translation>Importer un fichier de données</translation>
    </message>
    <message>
        <source>Save the new project as</source>
        <translation>Enregistrer le nouveau projet sous</translation>
    </message>
    <message>
        <source>Project file</source>
        <translation>Fichier de projet</translation>
    </message>
    <message>
        <source>.DBF already exists.  Do you want to overwrite it?</source>
        <translation>.DBF existe déjà.  Voulez-vous le remplacer ?</translation>
    </message>
    <message>
        <source>Unknow file extension</source>
        <translation>Extension de fichier inconnue</translation>
    </message>
    <message>
        <source>Not available yet!</source>
        <translation>Pas encore disponible !</translation>
    </message>
    <message>
        <source>Document Conversion Wizard not found</source>
        <translation>Assistant de conversion de documents introuvable</translation>
    </message>
    <message>
        <source>Its path is the setting &quot;%1&quot; of the section [Programs] in %2.</source>
        <translation>Son chemin est le paramètre « %1 » de la section [Programs] de %2.</translation>
    </message>
    <message>
        <source>MS Excel (*.xls *.xlsx)</source>
        <translation>MS Excel (*.xls *.xlsx)</translation>
    </message>
    <message>
        <source>OpenDocument spreadsheet (*.ods)</source>
        <translation>Classeur OpenDocument (*.ods)</translation>
    </message>
    <message>
        <source> cannot be read on this system.</source>
        <translation> ne peut pas être lu sur ce système.</translation>
    </message>
    <message>
        <source>MS Access (*.mdb *.accdb)</source>
        <translation>MS Access (*.mdb *.accdb)</translation>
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
    <name>corvanel::TNewRecordDlg</name>
    <message>
        <source> [F2 OR DOUBLE-CLICK TO EDIT]</source>
        <translation> [F2 OU DOUBLE-CLIC POUR MODIFIER]</translation>
    </message>
    <message>
        <source> [F2 or double-click to edit]</source>
        <translation> [F2 ou double-clic pour modifier]</translation>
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
        <source>Cannot retrieve memo</source>
        <translation>Impossible de récupérer le mémo</translation>
    </message>
    <message>
        <source>Add new case</source>
        <translation>Ajouter un nouveau cas</translation>
    </message>
    <message>
        <source>The text of %1 cannot be kept: the file %2 cannot be written.</source>
        <translation>Le texte de %1 ne peut pas être conservé : le fichier %2 ne peut pas être écrit.</translation>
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
    <name>corvanel::TOpChartDlg</name>
    <message>
        <source>Chart Options</source>
        <translation>Options du graphique</translation>
    </message>
    <message>
        <source>View Data Points</source>
        <translation>Afficher les points</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Carré</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Cercle</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Down Triangle</source>
        <translation>Triangle inversé</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>Croix</translation>
    </message>
    <message>
        <source>Diagonal cross</source>
        <translation>Croix diagonale</translation>
    </message>
    <message>
        <source>Diamond</source>
        <translation>Losange</translation>
    </message>
    <message>
        <source>Small dot</source>
        <translation>Petit point</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Style :</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>Data Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Transparent label</source>
        <translation>Étiquette transparente</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Police...</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Fond :</translation>
    </message>
    <message>
        <source>Vertical gap:</source>
        <translation>Écart vertical :</translation>
    </message>
    <message>
        <source>Data Labels</source>
        <translation>Étiquettes</translation>
    </message>
    <message>
        <source>Walls visible</source>
        <translation>Parois visibles</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Dark 3D</source>
        <translation>3D sombre</translation>
    </message>
    <message>
        <source>Background color:</source>
        <translation>Couleur de fond :</translation>
    </message>
    <message>
        <source>Walls &amp;&amp; Frame</source>
        <translation>Parois &amp;&amp; cadre</translation>
    </message>
    <message>
        <source>Show Title</source>
        <translation>Afficher le titre</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save chart setting</source>
        <translation>Enregistrer les réglages du graphique</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Close dialog</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Error in OpChartDlg.FormCreate</source>
        <translation>Erreur dans OpChartDlg.FormCreate</translation>
    </message>
    <message>
        <source>&amp;Other</source>
        <translation>&amp;Autre...</translation>
    </message>
    <message>
        <source>The chart settings could not be written to %1.</source>
        <translation>Les réglages du graphique n&apos;ont pas pu être écrits dans %1.</translation>
    </message>
</context>
<context>
    <name>corvanel::TParagraphDlg</name>
    <message>
        <source>Paragraph</source>
        <translation>Paragraphe</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Centered</source>
        <translation>Centré</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Justified</source>
        <translation>Justifié</translation>
    </message>
    <message>
        <source> cm</source>
        <translation> cm</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <source>Alignment:</source>
        <translation>Alignement :</translation>
    </message>
    <message>
        <source>Left indent:</source>
        <translation>Retrait à gauche :</translation>
    </message>
    <message>
        <source>Right indent:</source>
        <translation>Retrait à droite :</translation>
    </message>
    <message>
        <source>First line:</source>
        <translation>Première ligne :</translation>
    </message>
    <message>
        <source>Space before:</source>
        <translation>Espace avant :</translation>
    </message>
    <message>
        <source>Space after:</source>
        <translation>Espace après :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TPcoDLG</name>
    <message>
        <source>Correspondence Analysis</source>
        <translation>Analyse des correspondances</translation>
    </message>
    <message>
        <source>Copy as bitmap</source>
        <translation>Copier en bitmap</translation>
    </message>
    <message>
        <source>Copy as Metafile</source>
        <translation>Copier en métafichier</translation>
    </message>
    <message>
        <source>Codes</source>
        <translation>Codes</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Groupes</translation>
    </message>
    <message>
        <source>Plot:</source>
        <translation>Tracer :</translation>
    </message>
    <message>
        <source>Axis 1 vs Axis 2</source>
        <translation>Axe 1 et axe 2</translation>
    </message>
    <message>
        <source>Axis 1 vs Axis 3</source>
        <translation>Axe 1 et axe 3</translation>
    </message>
    <message>
        <source>Axis 2 vs Axis 3</source>
        <translation>Axe 2 et axe 3</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Agrandir</translation>
    </message>
    <message>
        <source>Zoom Reset</source>
        <translation>Zoom initial</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>Save chart</source>
        <translation>Enregistrer le graphique</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>2D Map</source>
        <translation>Carte 2D</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Tourner</translation>
    </message>
    <message>
        <source>Animated rotation</source>
        <translation>Rotation animée</translation>
    </message>
    <message>
        <source>Show walls</source>
        <translation>Afficher les parois</translation>
    </message>
    <message>
        <source>3D Map</source>
        <translation>Carte 3D</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Élément</translation>
    </message>
    <message>
        <source>Axis 1</source>
        <translation>Axe 1</translation>
    </message>
    <message>
        <source>Axis 2</source>
        <translation>Axe 2</translation>
    </message>
    <message>
        <source>Axis 3</source>
        <translation>Axe 3</translation>
    </message>
    <message>
        <source>pause in routine TQLI</source>
        <translation>pause dans la routine TQLI</translation>
    </message>
    <message>
        <source>Edit chart</source>
        <translation>Modifier le graphique</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Catégories</translation>
    </message>
    <message>
        <source>CORRESPONDENCE ANALYSIS: </source>
        <translation>ANALYSE DES CORRESPONDANCES : </translation>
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
    <message>
        <source>Cell does not contain integer value</source>
        <translation>La cellule ne contient pas de valeur entière</translation>
    </message>
</context>
<context>
    <name>corvanel::TRecodeDlg</name>
    <message>
        <source>Recode to</source>
        <translation>Recoder en</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TReportDlg</name>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>G</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>U</source>
        <translation>S</translation>
    </message>
    <message>
        <source>S</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>&amp;Save as...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>Page setup...</source>
        <translation>Mise en page...</translation>
    </message>
    <message>
        <source>Printer setup...</source>
        <translation>Configuration de l&apos;imprimante...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>&amp;Erase</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Recherche</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Rechercher...</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>R&amp;emplacer...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Couleur du texte</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Couleur de fond</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>Strike-out</source>
        <translation>Barré</translation>
    </message>
    <message>
        <source>Superscript</source>
        <translation>Exposant</translation>
    </message>
    <message>
        <source>Subscript</source>
        <translation>Indice</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Justified</source>
        <translation>Justifié</translation>
    </message>
    <message>
        <source>Centred</source>
        <translation>Centré</translation>
    </message>
    <message>
        <source>Cannot write the file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Rich text files (*.rtf);;All files (*)</source>
        <translation>Fichiers RTF (*.rtf);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Rich text files (*.rtf);;Text files (*.txt);;All files (*)</source>
        <translation>Fichiers RTF (*.rtf);;Fichiers texte (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot read the file %1: %2</source>
        <translation>Impossible de lire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Text to find:</source>
        <translation>Texte à rechercher :</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not found.</source>
        <translation>« %1 » est introuvable.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Enter the text to replace.</source>
        <translation>Saisissez le texte à remplacer.</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Remplacer par :</translation>
    </message>
    <message>
        <source>Occurrences replaced: %1</source>
        <translation>Occurrences remplacées : %1</translation>
    </message>
</context>
<context>
    <name>corvanel::TResizeDlg</name>
    <message>
        <source>Resize</source>
        <translation>Redimensionner</translation>
    </message>
    <message>
        <source>RESIZE: </source>
        <translation>REDIMENSIONNER : </translation>
    </message>
    <message>
        <source>Start of segment:</source>
        <translation>Début du segment :</translation>
    </message>
    <message>
        <source>End of segment:</source>
        <translation>Fin du segment :</translation>
    </message>
</context>
<context>
    <name>corvanel::TSearchDlg</name>
    <message>
        <source>Text Retrieval</source>
        <translation>Recherche de texte</translation>
    </message>
    <message>
        <source>Search Expression</source>
        <translation>Expression de recherche</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Paragraphes</translation>
    </message>
    <message>
        <source>Sentence</source>
        <translation>Phrase</translation>
    </message>
    <message>
        <source>Coded segments</source>
        <translation>Segments codés</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Selected:</source>
        <translation>Sélectionnés :</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Mots entiers</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Close dialog</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Rechercher dans :</translation>
    </message>
    <message>
        <source>Search unit:</source>
        <translation>Unité de recherche :</translation>
    </message>
    <message>
        <source>Search expression:</source>
        <translation>Expression de recherche :</translation>
    </message>
    <message>
        <source> Search Hits</source>
        <translation> Résultats</translation>
    </message>
    <message>
        <source>Multilines grid</source>
        <translation>Grille multiligne</translation>
    </message>
    <message>
        <source>Code:</source>
        <translation>Code :</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Code selected hit</source>
        <translation>Coder le résultat sélectionné</translation>
    </message>
    <message>
        <source>Code all</source>
        <translation>Tout coder</translation>
    </message>
    <message>
        <source>Code all hits</source>
        <translation>Coder tous les résultats</translation>
    </message>
    <message>
        <source>Delete hit from the list</source>
        <translation>Retirer le résultat de la liste</translation>
    </message>
    <message>
        <source>Save retrieved text to disk</source>
        <translation>Enregistrer le texte trouvé sur le disque</translation>
    </message>
    <message>
        <source>Print retrieved text</source>
        <translation>Imprimer le texte trouvé</translation>
    </message>
    <message>
        <source>These hits were found in another project. Search again to act on them.</source>
        <translation>Ces résultats viennent d&apos;un autre projet. Relancez la recherche pour les utiliser.</translation>
    </message>
    <message>
        <source>The text of this hit was not found again; it was not coded.</source>
        <translation>Le texte de ce résultat est introuvable ; il n&apos;a pas été codé.</translation>
    </message>
    <message>
        <source>Are you sure you want to code all %1 hits?</source>
        <translation>Voulez-vous vraiment coder les %1 résultats ?</translation>
    </message>
    <message>
        <source>Text retrieval listing</source>
        <translation>Liste de la recherche de texte</translation>
    </message>
    <message>
        <source>List of retrieved text segments</source>
        <translation>Liste des passages trouvés</translation>
    </message>
</context>
<context>
    <name>corvanel::TSegmentationDlg</name>
    <message>
        <source>Section Retrieval</source>
        <translation>Recherche de sections</translation>
    </message>
    <message>
        <source>Section definition</source>
        <translation>Définition des sections</translation>
    </message>
    <message>
        <source>after:</source>
        <translation>après :</translation>
    </message>
    <message>
        <source>with</source>
        <translation>avec</translation>
    </message>
    <message>
        <source>with:</source>
        <translation>avec :</translation>
    </message>
    <message>
        <source>after</source>
        <translation>après</translation>
    </message>
    <message>
        <source>before</source>
        <translation>avant</translation>
    </message>
    <message>
        <source>string delimiter:</source>
        <translation>le délimiteur :</translation>
    </message>
    <message>
        <source>at the end of the paragraph.</source>
        <translation>à la fin du paragraphe.</translation>
    </message>
    <message>
        <source>after a fixed length of</source>
        <translation>après une longueur fixe de</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Close dialog</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Rechercher dans :</translation>
    </message>
    <message>
        <source>Section starts</source>
        <translation>La section commence</translation>
    </message>
    <message>
        <source>and ends</source>
        <translation>et finit</translation>
    </message>
    <message>
        <source>characters after the start delimiter.</source>
        <translation>caractères après le délimiteur de début.</translation>
    </message>
    <message>
        <source> Search Hits</source>
        <translation> Résultats</translation>
    </message>
    <message>
        <source>Multilines cells</source>
        <translation>Cellules multilignes</translation>
    </message>
    <message>
        <source>Code:</source>
        <translation>Code :</translation>
    </message>
    <message>
        <source>Code selected hit</source>
        <translation>Coder le résultat sélectionné</translation>
    </message>
    <message>
        <source>Code all hits</source>
        <translation>Coder tous les résultats</translation>
    </message>
    <message>
        <source>Delete hit from the list</source>
        <translation>Retirer le résultat de la liste</translation>
    </message>
    <message>
        <source>Save retrieved section to disk</source>
        <translation>Enregistrer les sections trouvées sur le disque</translation>
    </message>
    <message>
        <source>Print retrieved section</source>
        <translation>Imprimer les sections trouvées</translation>
    </message>
    <message>
        <source>These hits were found in another project. Search again to act on them.</source>
        <translation>Ces résultats viennent d&apos;un autre projet. Relancez la recherche pour les utiliser.</translation>
    </message>
    <message>
        <source>The text of this hit was not found again; it was not coded.</source>
        <translation>Le texte de ce résultat est introuvable ; il n&apos;a pas été codé.</translation>
    </message>
    <message>
        <source>Are you sure you want to code all %1 hits?</source>
        <translation>Voulez-vous vraiment coder les %1 résultats ?</translation>
    </message>
    <message>
        <source>Retrieved section listing</source>
        <translation>Liste des sections trouvées</translation>
    </message>
    <message>
        <source>List of retrieved sections</source>
        <translation>Liste des sections trouvées</translation>
    </message>
    <message>
        <source>This section is empty: there is no text to code.</source>
        <translation>Cette section est vide : il n&apos;y a aucun texte à coder.</translation>
    </message>
    <message>
        <source>%1 empty section(s) were skipped: they hold no text to code.</source>
        <translation>%1 section(s) vide(s) ignorée(s) : elles ne contiennent aucun texte à coder.</translation>
    </message>
</context>
<context>
    <name>corvanel::TSelectTreeForm</name>
    <message>
        <source>Code selection</source>
        <translation>Sélection des codes</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Merge %1 into...</source>
        <translation>Fusionner %1 avec...</translation>
    </message>
    <message>
        <source>Change from %1 to...</source>
        <translation>Changer %1 en...</translation>
    </message>
    <message>
        <source>Are you sure you want to merge %1 into %2</source>
        <translation>Voulez-vous vraiment fusionner %1 avec %2</translation>
    </message>
</context>
<context>
    <name>corvanel::TSetNameDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Nouveau nom :</translation>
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
    <message>
        <source>Programs</source>
        <translation>Programmes</translation>
    </message>
    <message>
        <source>Lexorn program:</source>
        <translation>Programme Lexorn :</translation>
    </message>
    <message>
        <source>Numbrix program:</source>
        <translation>Programme Numbrix :</translation>
    </message>
    <message>
        <source>Browse disk for the Lexorn program</source>
        <translation>Choisir le programme Lexorn sur le disque</translation>
    </message>
    <message>
        <source>Browse disk for the Numbrix program</source>
        <translation>Choisir le programme Numbrix sur le disque</translation>
    </message>
    <message>
        <source>Lexorn program</source>
        <translation>Programme Lexorn</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>Numbrix program</source>
        <translation>Programme Numbrix</translation>
    </message>
</context>
<context>
    <name>corvanel::TSimpleQuery</name>
    <message>
        <source>AND</source>
        <translation>ET</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>OU</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contient</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>ne contient pas</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>est égal à</translation>
    </message>
    <message>
        <source>does not equal</source>
        <translation>est différent de</translation>
    </message>
    <message>
        <source>is greater than</source>
        <translation>est supérieur à</translation>
    </message>
    <message>
        <source>is lower than</source>
        <translation>est inférieur à</translation>
    </message>
    <message>
        <source>is greater or equal to</source>
        <translation>est supérieur ou égal à</translation>
    </message>
    <message>
        <source>is lower or equal to</source>
        <translation>est inférieur ou égal à</translation>
    </message>
    <message>
        <source>is true</source>
        <translation>est vrai</translation>
    </message>
    <message>
        <source>is false</source>
        <translation>est faux</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>est vide</translation>
    </message>
    <message>
        <source>is not empty</source>
        <translation>n&apos;est pas vide</translation>
    </message>
    <message>
        <source>%1 is not a valid variable name.</source>
        <translation>%1 n&apos;est pas un nom de variable valide.</translation>
    </message>
    <message>
        <source>A chosen value label has no numeric code.</source>
        <translation>Une étiquette de valeur choisie n&apos;a pas de code numérique.</translation>
    </message>
    <message>
        <source>The date is not valid.</source>
        <translation>La date n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>The criterion of %1 must be a number.</source>
        <translation>Le critère de %1 doit être un nombre.</translation>
    </message>
    <message>
        <source>Filtering cases</source>
        <translation>Filtrage des cas</translation>
    </message>
    <message>
        <source>Variable:</source>
        <translation>Variable :</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Opérateur :</translation>
    </message>
    <message>
        <source>Criteria:</source>
        <translation>Critère :</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Appliquer</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;aucune&gt;</translation>
    </message>
</context>
<context>
    <name>corvanel::TSpellCheckDlg</name>
    <message>
        <source>Spell Check Document</source>
        <translation>Vérifier l&apos;orthographe du document</translation>
    </message>
    <message>
        <source>Not in dictionary:</source>
        <translation>Absent du dictionnaire :</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>Ignore A&amp;ll</source>
        <translation>Ignorer &amp;tout</translation>
    </message>
    <message>
        <source>&amp;Add to dictionary</source>
        <translation>&amp;Ajouter au dictionnaire</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Change to:</source>
        <translation>Remplacer par :</translation>
    </message>
    <message>
        <source>Suggestions:</source>
        <translation>Suggestions :</translation>
    </message>
    <message>
        <source>The personal word list cannot be written.</source>
        <translation>Impossible d&apos;écrire la liste de mots personnelle.</translation>
    </message>
    <message>
        <source>The spelling check is complete.</source>
        <translation>La vérification orthographique est terminée.</translation>
    </message>
</context>
<context>
    <name>corvanel::TSpellSettingDlg</name>
    <message>
        <source>Spell Check Setting</source>
        <translation>Paramètres de l&apos;orthographe</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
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
        <source>Dictionary folder:</source>
        <translation>Dossier des dictionnaires :</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue :</translation>
    </message>
    <message>
        <source>Personal words:</source>
        <translation>Mots personnels :</translation>
    </message>
    <message>
        <source>Dictionary folder</source>
        <translation>Dossier des dictionnaires</translation>
    </message>
</context>
<context>
    <name>corvanel::TTabStopsDlg</name>
    <message>
        <source>Tab stops</source>
        <translation>Taquets de tabulation</translation>
    </message>
    <message>
        <source> cm</source>
        <translation> cm</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Centered</source>
        <translation>Centré</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Décimal</translation>
    </message>
    <message>
        <source>&amp;Set</source>
        <translation>&amp;Définir</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>Effacer &amp;tout</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position :</translation>
    </message>
    <message>
        <source>Alignment:</source>
        <translation>Alignement :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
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
    <message>
        <source>The project file cannot store these characters: %1
Please replace them.</source>
        <translation>Le fichier du projet ne peut pas contenir ces caractères : %1
Veuillez les remplacer.</translation>
    </message>
</context>
<context>
    <name>corvanel::TVarPropertiesDlg</name>
    <message>
        <source>String</source>
        <translation>Chaîne</translation>
    </message>
    <message>
        <source>Nominal/Ordinal</source>
        <translation>Nominale/Ordinale</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Entier</translation>
    </message>
    <message>
        <source>Boolean</source>
        <translation>Booléen</translation>
    </message>
    <message>
        <source>Floating point</source>
        <translation>Virgule flottante</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Plain text</source>
        <translation>Texte brut</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>decimals</source>
        <translation>décimales</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Affichage :</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Lecture seule</translation>
    </message>
    <message>
        <source>Short:</source>
        <translation>Courte :</translation>
    </message>
    <message>
        <source>Long:</source>
        <translation>Longue :</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Change to RTF</source>
        <translation>Convertir en RTF</translation>
    </message>
    <message>
        <source>Link to values in:</source>
        <translation>Lier aux valeurs de :</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Valeur :</translation>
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
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Edit label</source>
        <translation>Modifier l&apos;étiquette</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Étiquette :</translation>
    </message>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;aucune&gt;</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Valeurs</translation>
    </message>
    <message>
        <source>Variable Properties Editor - </source>
        <translation>Éditeur des propriétés de la variable - </translation>
    </message>
    <message>
        <source>Rename variable </source>
        <translation>Renommer la variable </translation>
    </message>
    <message>
        <source>Varible name already exists!</source>
        <translation>Ce nom de variable existe déjà !</translation>
    </message>
    <message>
        <source>These references to %1 were dropped: %2</source>
        <translation>Ces références à %1 ont été retirées : %2</translation>
    </message>
    <message>
        <source>Are you sure you want to change this plain text memo variable to a Rich Text (codable) document variable?</source>
        <translation>Voulez-vous vraiment convertir cette variable de texte brut en variable document en texte enrichi (codable) ?</translation>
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
    <name>corvanel::VariableEdits</name>
    <message>
        <source>Cannot copy %1 to %2</source>
        <translation>Impossible de copier %1 vers %2</translation>
    </message>
    <message>
        <source>Varible name already exists!</source>
        <translation>Ce nom de variable existe déjà !</translation>
    </message>
</context>
<context>
    <name>corvanel::WalkProgressBar</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The work stopped at case %1 of %2: %3
%4 documents had been changed; the others are as they were.</source>
        <translation>Le travail s&apos;est arrêté au cas %1 sur %2 : %3
%4 documents avaient été modifiés ; les autres sont restés tels quels.</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 cases: %3 documents had been changed; the others are as they were.</source>
        <translation>Annulé après %1 cas sur %2 : %3 documents avaient été modifiés ; les autres sont restés tels quels.</translation>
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
    <message>
        <source>The update server sent the check to %1, which is not an https address</source>
        <translation>Le serveur de mise à jour a renvoyé la vérification vers %1, qui n&apos;est pas une adresse https</translation>
    </message>
    <message>
        <source>The update server did not answer in time</source>
        <translation>Le serveur de mise à jour n&apos;a pas répondu à temps</translation>
    </message>
</context>
</TS>
