<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ListText</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PipvelPatchWidget</name>
    <message numerus="yes">
        <source>Adding %n fixtures of the type %1 would take the show past %2 parts or %3 DMX channels; nothing is added.</source>
        <translation>
            <numerusform>Adding %n fixture of the type %1 would take the show past %2 parts or %3 DMX channels; nothing is added.</numerusform>
            <numerusform>Adding %n fixtures of the type %1 would take the show past %2 parts or %3 DMX channels; nothing is added.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RdmDmxConflictCheck</name>
    <message numerus="yes">
        <source>Found %n conflicting UIDs</source>
        <translation>
            <numerusform>Found %n conflicting UID</numerusform>
            <numerusform>Found %n conflicting UIDs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RdmErrorLog</name>
    <message numerus="yes">
        <source>(%n times)</source>
        <translation>
            <numerusform>(%n time)</numerusform>
            <numerusform>(%n times)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RdmResponseDecoder</name>
    <message numerus="yes">
        <source>%n answers meant for another controller per second from %1</source>
        <translation>
            <numerusform>%n answer meant for another controller per second from %1</numerusform>
            <numerusform>%n answers meant for another controller per second from %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n answers with unexpected transaction numbers per second from %1</source>
        <translation>
            <numerusform>%n answer with an unexpected transaction number per second from %1</numerusform>
            <numerusform>%n answers with unexpected transaction numbers per second from %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n corrupt ArtRdm answers per second from %1</source>
        <translation>
            <numerusform>%n corrupt ArtRdm answer per second from %1</numerusform>
            <numerusform>%n corrupt ArtRdm answers per second from %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n corrupt ArtRdm answers per second from %1, a host that carries no known RDM device</source>
        <translation>
            <numerusform>%n corrupt ArtRdm answer per second from %1, a host that carries no known RDM device</numerusform>
            <numerusform>%n corrupt ArtRdm answers per second from %1, a host that carries no known RDM device</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n devices</source>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hosts</source>
        <translation>
            <numerusform>%n host</numerusform>
            <numerusform>%n hosts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more answers meant for another controller from %1 within a second</source>
        <translation>
            <numerusform>%n more answer meant for another controller from %1 within a second</numerusform>
            <numerusform>%n more answers meant for another controller from %1 within a second</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more answers with unexpected transaction numbers from %1 within a second</source>
        <translation>
            <numerusform>%n more answer with an unexpected transaction number from %1 within a second</numerusform>
            <numerusform>%n more answers with unexpected transaction numbers from %1 within a second</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more corrupt ArtRdm answers from %1 within a second, a host that carries known RDM devices</source>
        <translation>
            <numerusform>%n more corrupt ArtRdm answer from %1 within a second, a host that carries known RDM devices</numerusform>
            <numerusform>%n more corrupt ArtRdm answers from %1 within a second, a host that carries known RDM devices</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideRororUpgrade</name>
    <message numerus="yes">
        <source>Send data block: %1, %n bytes</source>
        <translation>
            <numerusform>Send data block: %1, %n byte</numerusform>
            <numerusform>Send data block: %1, %n bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ShowData</name>
    <message numerus="yes">
        <source>%1: its patch gives %n start addresses, its type needs %2</source>
        <translation>
            <numerusform>%1: its patch gives %n start address, its type needs %2</numerusform>
            <numerusform>%1: its patch gives %n start addresses, its type needs %2</numerusform>
        </translation>
    </message>
</context>
</TS>
