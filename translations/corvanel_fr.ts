<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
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
</context>
<context>
    <name>corvanel::TCommentDlg</name>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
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
        <source>&amp;Replace...</source>
        <translation>&amp;Remplacer...</translation>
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
</TS>
