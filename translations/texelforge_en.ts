<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DropReader</name>
    <message numerus="yes">
        <source>Drop %n Textures</source>
        <extracomment>Undo action name for textures dropped into the window</extracomment>
        <translation>
            <numerusform>Drop %n Texture</numerusform>
            <numerusform>Drop %n Textures</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LumpDescription</name>
    <message numerus="yes">
        <source>The name has %n characters; the maximum is %1.</source>
        <translation>
            <numerusform>The name has %n character; the maximum is %1.</numerusform>
            <numerusform>The name has %n characters; the maximum is %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fullbright pixels will glow in the dark.</source>
        <translation>
            <numerusform>%n fullbright pixel will glow in the dark.</numerusform>
            <numerusform>%n fullbright pixels will glow in the dark.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Incomplete animation: %n frames missing: %1.</source>
        <extracomment>Validation issue; the count&apos;s plural form is in the catalog, then the missing frames&apos; names</extracomment>
        <translation>
            <numerusform>Incomplete animation: %n frame missing: %1.</numerusform>
            <numerusform>Incomplete animation: %n frames missing: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MapImport</name>
    <message numerus="yes">
        <source>“%1” uses %n textures it doesn’t contain; they stay in the WAD the map was built with: %2.</source>
        <translation>
            <numerusform>“%1” uses %n texture it doesn’t contain; it stays in the WAD the map was built with: %2.</numerusform>
            <numerusform>“%1” uses %n textures it doesn’t contain; they stay in the WAD the map was built with: %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>“%1” lists %n textures that were missing when it was built; their names weren’t kept.</source>
        <comment>Map import note: entries the map compiler left empty</comment>
        <translation>
            <numerusform>“%1” lists %n texture that was missing when it was built; its name wasn’t kept.</numerusform>
            <numerusform>“%1” lists %n textures that were missing when it was built; their names weren’t kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>In “%1”, %n textures are damaged and were left out.</source>
        <translation>
            <numerusform>In “%1”, %n texture is damaged and was left out.</numerusform>
            <numerusform>In “%1”, %n textures are damaged and were left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures were added</source>
        <comment>Title of the note after adding the textures of maps</comment>
        <translation>
            <numerusform>%n texture was added</numerusform>
            <numerusform>%n textures were added</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SheetContent</name>
    <message numerus="yes">
        <source>%1 of %n textures · %2 · %3 · %4</source>
        <extracomment>Contact sheet header for part of a WAD: shown and total texture count, file size, file format, game palette</extracomment>
        <translation>
            <numerusform>%1 of %n texture · %2 · %3 · %4</numerusform>
            <numerusform>%1 of %n textures · %2 · %3 · %4</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures · %1 · %2 · %3</source>
        <extracomment>file manager preview header: texture count, file size, file format, game palette</extracomment>
        <translation>
            <numerusform>%n texture · %1 · %2 · %3</numerusform>
            <numerusform>%n textures · %1 · %2 · %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n need attention</source>
        <extracomment>file manager preview header: textures with problems</extracomment>
        <translation>
            <numerusform>%n needs attention</numerusform>
            <numerusform>%n need attention</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures · %1</source>
        <extracomment>Compact file manager preview: texture count and file size</extracomment>
        <translation>
            <numerusform>%n texture · %1</numerusform>
            <numerusform>%n textures · %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n solid</source>
        <extracomment>Count of solid textures in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n solid</numerusform>
            <numerusform>%n solid</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n liquids</source>
        <extracomment>Count of liquid textures in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n liquid</numerusform>
            <numerusform>%n liquids</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n skies</source>
        <extracomment>Count of sky textures in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n sky</numerusform>
            <numerusform>%n skies</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n animated</source>
        <extracomment>Count of animated textures in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n animated</numerusform>
            <numerusform>%n animated</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n transparent</source>
        <extracomment>Count of transparent textures in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n transparent</numerusform>
            <numerusform>%n transparent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n random tiles</source>
        <extracomment>Count of Half-Life&apos;s randomly tiled textures (-0…-9) in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n random tile</numerusform>
            <numerusform>%n random tiles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n other lumps</source>
        <extracomment>Count of non-texture lumps in the file manager preview header</extracomment>
        <translation>
            <numerusform>%n other lump</numerusform>
            <numerusform>%n other lumps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::BrowserActions</name>
    <message numerus="yes">
        <source>Remove Fullbright Pixels from %n Textures</source>
        <extracomment>Undo action name and context menu item</extracomment>
        <translation>
            <numerusform>Remove Fullbright Pixels from %n Texture</numerusform>
            <numerusform>Remove Fullbright Pixels from %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Repair %n Texture Types</source>
        <extracomment>Undo action name and context menu item</extracomment>
        <translation>
            <numerusform>Repair %n Texture Type</numerusform>
            <numerusform>Repair %n Texture Types</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::ConflictSheet</name>
    <message numerus="yes">
        <source>Apply to all %n conflicts</source>
        <translation>
            <numerusform>Apply to %n conflict</numerusform>
            <numerusform>Apply to all %n conflicts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::ContactSheetController</name>
    <message numerus="yes">
        <source>%n files with these names already exist. Do you want to replace them?</source>
        <extracomment>Contact sheet export: numbered PNG pages that are already there</extracomment>
        <translation>
            <numerusform>%n file with this name already exists. Do you want to replace it?</numerusform>
            <numerusform>%n files with these names already exist. Do you want to replace them?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::DocumentModel</name>
    <message numerus="yes">
        <source>Cut %n Textures</source>
        <extracomment>Undo action name</extracomment>
        <translation>
            <numerusform>Cut %n Texture</numerusform>
            <numerusform>Cut %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Paste %n Textures</source>
        <extracomment>Undo action name</extracomment>
        <translation>
            <numerusform>Paste %n Texture</numerusform>
            <numerusform>Paste %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Add %n Converted Textures</source>
        <extracomment>Undo action name: a new WAD made with another WAD&apos;s textures in another game&apos;s colors</extracomment>
        <translation>
            <numerusform>Add %n Converted Texture</numerusform>
            <numerusform>Add %n Converted Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Textures</source>
        <extracomment>Undo action name</extracomment>
        <translation>
            <numerusform>Delete %n Texture</numerusform>
            <numerusform>Delete %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Duplicate %n Textures</source>
        <extracomment>Undo action name</extracomment>
        <translation>
            <numerusform>Duplicate %n Texture</numerusform>
            <numerusform>Duplicate %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures converted to this WAD’s colors</source>
        <extracomment>Status bar, after textures of another game were added</extracomment>
        <translation>
            <numerusform>%n texture converted to this WAD’s colors</numerusform>
            <numerusform>%n textures converted to this WAD’s colors</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Import %n Textures</source>
        <extracomment>Undo action name, also the import sheet&apos;s button</extracomment>
        <translation>
            <numerusform>Import %n Texture</numerusform>
            <numerusform>Import %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Add %n Used Textures</source>
        <extracomment>Undo action name: a new WAD made with the textures the maps use</extracomment>
        <translation>
            <numerusform>Add %n Used Texture</numerusform>
            <numerusform>Add %n Used Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Add %n Missing Textures</source>
        <extracomment>Undo action name: textures the maps use, copied from other WADs</extracomment>
        <translation>
            <numerusform>Add %n Missing Texture</numerusform>
            <numerusform>Add %n Missing Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove Fullbright Pixels from %n Textures</source>
        <extracomment>Undo action name and context menu item</extracomment>
        <translation>
            <numerusform>Remove Fullbright Pixels from %n Texture</numerusform>
            <numerusform>Remove Fullbright Pixels from %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Repair %n Texture Types</source>
        <extracomment>Undo action name and context menu item</extracomment>
        <translation>
            <numerusform>Repair %n Texture Type</numerusform>
            <numerusform>Repair %n Texture Types</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::ExportController</name>
    <message numerus="yes">
        <source>Choose a folder for %n PNG files.</source>
        <translation>
            <numerusform>Choose a folder for %n PNG file.</numerusform>
            <numerusform>Choose a folder for %n PNG files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures could not be exported.</source>
        <extracomment>Texture export: how many failed; the first one&apos;s reason follows</extracomment>
        <translation>
            <numerusform>%n texture could not be exported.</numerusform>
            <numerusform>%n textures could not be exported.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exporting %n textures…</source>
        <extracomment>Texture export in progress</extracomment>
        <translation>
            <numerusform>Exporting %n texture…</numerusform>
            <numerusform>Exporting %n textures…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::ImportSheet</name>
    <message numerus="yes">
        <source>Import %n Images</source>
        <extracomment>Import sheet title</extracomment>
        <translation>
            <numerusform>Import %n Image</numerusform>
            <numerusform>Import %n Images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Import %n Textures</source>
        <extracomment>Undo action name, also the import sheet&apos;s button</extracomment>
        <translation>
            <numerusform>Import %n Texture</numerusform>
            <numerusform>Import %n Textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n files that aren’t images.</source>
        <extracomment>Import sheet: files in imported folders that were left out</extracomment>
        <translation>
            <numerusform>Skipped %n file that isn’t an image.</numerusform>
            <numerusform>Skipped %n files that aren’t images.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::InspectorView</name>
    <message numerus="yes">
        <source>%n textures selected</source>
        <extracomment>Inspector: how many lumps are selected</extracomment>
        <translation>
            <numerusform>%n texture selected</numerusform>
            <numerusform>%n textures selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::MainWindow</name>
    <message numerus="yes">
        <source>%n textures</source>
        <extracomment>Window subtitle</extracomment>
        <translation>
            <numerusform>%n texture</numerusform>
            <numerusform>%n textures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n other lumps</source>
        <extracomment>Window subtitle after the texture count: the count of the other lumps</extracomment>
        <translation>
            <numerusform>%n other lump</numerusform>
            <numerusform>%n other lumps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n textures, %1</source>
        <extracomment>Window subtitle: the texture count, then the count of the other lumps</extracomment>
        <translation>
            <numerusform>%n texture, %1</numerusform>
            <numerusform>%n textures, %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::MapSidebarRow</name>
    <message numerus="yes">
        <source>Uses %n textures.</source>
        <extracomment>Tooltip of a connected map: how many textures it uses</extracomment>
        <translation>
            <numerusform>Uses %n texture.</numerusform>
            <numerusform>Uses %n textures.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::MissingTexturesView</name>
    <message numerus="yes">
        <source>%n textures missing</source>
        <extracomment>Missing: the summary&apos;s title</extracomment>
        <translation>
            <numerusform>%n texture missing</numerusform>
            <numerusform>%n textures missing</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>texelforge::StatusBar</name>
    <message numerus="yes">
        <source>%n items · %1</source>
        <extracomment>Status bar: number of items shown and file size</extracomment>
        <translation>
            <numerusform>%n item · %1</numerusform>
            <numerusform>%n items · %1</numerusform>
        </translation>
    </message>
</context>
</TS>
