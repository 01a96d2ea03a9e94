<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>TNewUserDlg</name>
    <message>
        <location filename="../store/ui/NewUserDlg.cpp" line="+35"/>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maroon</source>
        <translation>Marron</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Navy</source>
        <translation>Bleu marine</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Teal</source>
        <translation>Sarcelle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Silver</source>
        <translation>Argent</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lime</source>
        <translation>Vert clair</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aqua</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>White</source>
        <translation>Blanc</translation>
    </message>
</context>
<context>
    <name>TProjectProp</name>
    <message>
        <location filename="../store/ui/ProjectProp.cpp" line="+29"/>
        <source>Add or delete cases</source>
        <translation>Ajouter ou supprimer des cas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add or delete variables &amp;&amp; documents</source>
        <translation>Ajouter ou supprimer des variables et des documents</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modify documents</source>
        <translation>Modifier les documents</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding features</source>
        <translation>Fonctions de codage</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modify codebook</source>
        <translation>Modifier la liste des codes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Assign/remove codings</source>
        <translation>Attribuer/retirer des codages</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View other users&apos; codings</source>
        <translation>Voir les codages des autres utilisateurs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding retrieval &amp;&amp; analysis</source>
        <translation>Recherche et analyse des codages</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Content analysis</source>
        <translation>Analyse de contenu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Statistical analysis</source>
        <translation>Analyse statistique</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>View content of variables</source>
        <translation>Voir le contenu des variables</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modify variables</source>
        <translation>Modifier les variables</translation>
    </message>
</context>
<context>
    <name>Users</name>
    <message>
        <location filename="../store/ProjectProperties.cpp" line="+42"/>
        <source>Cannot read the project settings file %1</source>
        <translation>Impossible de lire le fichier de paramètres du projet %1</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Cannot write the project settings file %1</source>
        <translation>Impossible d&apos;écrire le fichier de paramètres du projet %1</translation>
    </message>
</context>
<context>
    <name>ValueLabels</name>
    <message>
        <location filename="../store/ValueLabels.cpp" line="+207"/>
        <source>True</source>
        <translation>Vrai</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>False</source>
        <translation>Faux</translation>
    </message>
</context>
<context>
    <name>VariableDictionary</name>
    <message>
        <location filename="../store/VariableDictionary.cpp" line="+26"/>
        <source>(missing)</source>
        <translation>(manquant)</translation>
    </message>
</context>
<context>
    <name>corvanel</name>
    <message>
        <location filename="../store/Users.cpp" line="+53"/>
        <source>Cannot read the project settings file %1</source>
        <translation>Impossible de lire le fichier de paramètres du projet %1</translation>
    </message>
    <message>
        <location line="+216"/>
        <source>Cannot write the project settings file %1</source>
        <translation>Impossible d&apos;écrire le fichier de paramètres du projet %1</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The log-on setting of %1 cannot be read</source>
        <translation>Le paramètre d&apos;ouverture de session de %1 est illisible</translation>
    </message>
</context>
<context>
    <name>corvanel::TMain</name>
    <message>
        <location filename="../workspace/Main.cpp" line="+347"/>
        <source> CASES:</source>
        <translation> CAS :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> VARIABLES</source>
        <translation> VARIABLES</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> CODES</source>
        <translation> CODES</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  DOCUMENT:</source>
        <translation>  DOCUMENT :</translation>
    </message>
    <message>
        <location filename="../workspace/MainCommands.cpp" line="+16"/>
        <source>&amp;Project</source>
        <translation>&amp;Projet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;New...</source>
        <translation>&amp;Nouveau...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Reopen</source>
        <translation>&amp;Rouvrir</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+71"/>
        <location line="+95"/>
        <source>Export...</source>
        <translation>Exporter...</translation>
    </message>
    <message>
        <location line="-165"/>
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create...</source>
        <translation>Créer...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore...</source>
        <translation>Restaurer...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Merge...</source>
        <translation>Fusionner...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear all codings...</source>
        <translation>Effacer tous les codages...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retrieve misplaced codes...</source>
        <translation>Retrouver les codes égarés...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+25"/>
        <source>Properties...</source>
        <translation>Propriétés...</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Notes...</source>
        <translation>Notes...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Printer Setup...</source>
        <translation>Configuration de l&apos;imprimante...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Program Setup...</source>
        <translation>Configuration du programme...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>User Logoff...</source>
        <translation>Changer d&apos;utilisateur...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Cases</source>
        <translation>&amp;Cas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Add...</source>
        <translation>&amp;Ajouter...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Delete...</source>
        <translation>&amp;Supprimer...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Filter...</source>
        <translation>&amp;Filtrer...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Grouping/Descriptor...</source>
        <translation>&amp;Regroupement/Descripteur...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Expand All</source>
        <translation>&amp;Tout développer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Collapse All</source>
        <translation>Tout r&amp;éduire</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Variables</source>
        <translation>&amp;Variables</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <source>Add...</source>
        <translation>Ajouter...</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+8"/>
        <source>Delete...</source>
        <translation>Supprimer...</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Compute...</source>
        <translation>Calculer...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Codes</source>
        <translation>C&amp;odes</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Merge into...</source>
        <translation>Fusionner avec...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Expand All</source>
        <translation>Tout développer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Collapse All</source>
        <translation>Tout réduire</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+96"/>
        <source>Hide code marks</source>
        <translation>Masquer les marques de code</translation>
    </message>
    <message>
        <location line="-94"/>
        <location line="+21"/>
        <location line="+95"/>
        <source>Import...</source>
        <translation>Importer...</translation>
    </message>
    <message>
        <location line="-115"/>
        <location line="+98"/>
        <source>List...</source>
        <translation>Liste...</translation>
    </message>
    <message>
        <location line="-97"/>
        <source>Coder name...</source>
        <translation>Nom du codeur...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Code marks color</source>
        <translation>Couleur des marques de code</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+127"/>
        <source>By code</source>
        <translation>Par code</translation>
    </message>
    <message>
        <location line="-126"/>
        <location line="+127"/>
        <source>By coder</source>
        <translation>Par codeur</translation>
    </message>
    <message>
        <location line="-124"/>
        <source>&amp;Document</source>
        <translation>&amp;Document</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+93"/>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <location line="-92"/>
        <location line="+93"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <location line="-92"/>
        <location line="+93"/>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Find...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replace...</source>
        <translation>Remplacer...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Document File</source>
        <translation>Fichier du document</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+95"/>
        <source>Print...</source>
        <translation>Imprimer...</translation>
    </message>
    <message>
        <location line="-94"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+84"/>
        <source>Font...</source>
        <translation>Police...</translation>
    </message>
    <message>
        <location line="-83"/>
        <location line="+88"/>
        <source>Page...</source>
        <translation>Page...</translation>
    </message>
    <message>
        <location line="-87"/>
        <location line="+83"/>
        <source>Paragraph...</source>
        <translation>Paragraphe...</translation>
    </message>
    <message>
        <location line="-82"/>
        <location line="+83"/>
        <source>Border...</source>
        <translation>Bordure...</translation>
    </message>
    <message>
        <location line="-82"/>
        <location line="+83"/>
        <source>Tab stops...</source>
        <translation>Tabulations...</translation>
    </message>
    <message>
        <location line="-82"/>
        <location line="+83"/>
        <source>Bullets...</source>
        <translation>Puces...</translation>
    </message>
    <message>
        <location line="-81"/>
        <source>Spell Check Document...</source>
        <translation>Vérifier l&apos;orthographe du document...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spell Check Setting...</source>
        <translation>Options de l&apos;orthographe...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text View</source>
        <translation>Affichage du texte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Draft mode</source>
        <translation>Mode brouillon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Page mode</source>
        <translation>Mode page</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View Coding Bar</source>
        <translation>Afficher la barre de codage</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View Code Panel</source>
        <translation>Afficher la marge des codes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Read Only</source>
        <translation>Lecture seule</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Analyze</source>
        <translation>A&amp;nalyser</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text Retrieval...</source>
        <translation>Recherche de texte...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Section Retrieval...</source>
        <translation>Recherche de sections...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding Retrieval...</source>
        <translation>Recherche de codages...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Coding Co-occurrences...</source>
        <translation>Cooccurrences des codes...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding Sequences...</source>
        <translation>Séquences de codes...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding by Variables...</source>
        <translation>Codes par variables...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coding Agreement...</source>
        <translation>Accord entre codeurs...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Content Analysis...</source>
        <translation>Analyse de &amp;contenu...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Statistical Analysis...</source>
        <translation>Analyse &amp;statistique...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hestermoor Home Page</source>
        <translation>Page d&apos;accueil de Hestermoor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Corvanel Home Page</source>
        <translation>Page d&apos;accueil de Corvanel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Email Hestermoor</source>
        <translation>Écrire à Hestermoor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Web Update...</source>
        <translation>Mise à jour par Internet...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Add case...</source>
        <translation>Ajouter un cas...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete case</source>
        <translation>Supprimer le cas</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Filter cases...</source>
        <translation>Filtrer les cas...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Case descriptor...</source>
        <translation>Descripteur des cas...</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+21"/>
        <source>Expand all</source>
        <translation>Tout développer</translation>
    </message>
    <message>
        <location line="-20"/>
        <location line="+21"/>
        <source>Collapse all</source>
        <translation>Tout réduire</translation>
    </message>
    <message>
        <location line="-17"/>
        <source>Add variables...</source>
        <translation>Ajouter des variables...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete variables...</source>
        <translation>Supprimer des variables...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit properties...</source>
        <translation>Modifier les propriétés...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide variable panel</source>
        <translation>Masquer le volet des variables</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Add code...</source>
        <translation>Ajouter un code...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit code...</source>
        <translation>Modifier le code...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete code...</source>
        <translation>Supprimer le code...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Merge code...</source>
        <translation>Fusionner le code...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drag &amp;&amp; drop</source>
        <translation>Glisser-déposer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hide code panel</source>
        <translation>Masquer le volet des codes</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Code as </source>
        <translation>Coder comme </translation>
    </message>
    <message>
        <location line="+19"/>
        <source>View code bar</source>
        <translation>Afficher la barre de codage</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Remove coding</source>
        <translation>Retirer le codage</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Comment...</source>
        <translation>Commentaire...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resize...</source>
        <translation>Redimensionner...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recode to...</source>
        <translation>Recoder en...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Leave menu</source>
        <translation>Quitter le menu</translation>
    </message>
</context>
<context>
    <name>corvanel::TNewUserDlg</name>
    <message>
        <location filename="../store/ui/NewUserDlg.cpp" line="+64"/>
        <source>Name and password</source>
        <translation>Nom et mot de passe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>User name:</source>
        <translation>Nom d&apos;utilisateur :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password again:</source>
        <translation>Confirmer le mot de passe :</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+69"/>
        <source>Color of coding:</source>
        <translation>Couleur des codages :</translation>
    </message>
    <message>
        <location line="-68"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Custom...</source>
        <translation>Personnalisée...</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+49"/>
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Passwords not identical</source>
        <translation>Les mots de passe ne sont pas identiques</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>User name cannot be left blank</source>
        <translation>Le nom d&apos;utilisateur ne peut pas être vide</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>User name already exists</source>
        <translation>Ce nom d&apos;utilisateur existe déjà</translation>
    </message>
</context>
<context>
    <name>corvanel::TProgress2</name>
    <message>
        <location filename="../store/ui/Progress2.cpp" line="+56"/>
        <source>Execute</source>
        <translation>Exécuter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Number of analysis:</source>
        <translation>Nombre d&apos;analyses :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Number of cases:</source>
        <translation>Nombre de cas :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Status:</source>
        <translation>État :</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reading data</source>
        <translation>lecture des données</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> Cancel </source>
        <translation> Annuler </translation>
    </message>
</context>
<context>
    <name>corvanel::TProjectProp</name>
    <message>
        <location filename="../store/ui/ProjectProp.cpp" line="+136"/>
        <source>Project properties</source>
        <translation>Propriétés du projet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Security/Multi-Users</source>
        <translation>Sécurité/Multi-utilisateurs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Snow description upon opening</source>
        <translation>Afficher la description à l&apos;ouverture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Users must log</source>
        <translation>Les utilisateurs doivent s&apos;identifier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select from user list</source>
        <translation>Choisir dans la liste des utilisateurs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set as admin</source>
        <translation>Définir comme administrateur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Available features:</source>
        <translation>Fonctions disponibles :</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvanel::TUserLogDlg</name>
    <message>
        <location filename="../store/ui/UserLogDlg.cpp" line="+63"/>
        <source>Name and password</source>
        <translation>Nom et mot de passe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>User name:</source>
        <translation>Nom d&apos;utilisateur :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location line="+77"/>
        <source>User does not exists!</source>
        <translation>L&apos;utilisateur n&apos;existe pas !</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Invalid password!</source>
        <translation>Mot de passe non valide !</translation>
    </message>
</context>
</TS>
