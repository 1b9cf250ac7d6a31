unit FlashNet;
{ Data: XML documents and their nodes, name=value pairs sent and loaded with LoadVars,
  movies and images loaded into clips with MovieClipLoader, local shared objects that keep
  data on the user's machine between visits, XML over a socket, calls between movies on one
  machine (LocalConnection), and files the user picks to upload or download.

    doc := TXML.Create('<scores><score name="Ann" points="120"/></scores>');
    node := doc.firstChild.firstChild;
    trace(node.attributes['name']);

    store := SharedObjectGetLocal('game');
    data := store.data;                    (a TSharedData variable: an indexed property
    data['best'] := IntToStr(best);         is written through a variable)
    store.flush;

  Loads answer at once; the result arrives later through onLoad. Defaults of Player methods only mark arguments as optional (see the
  Flash unit). XML and XMLNode share their members, written out in both.

  A LocalConnection that receives calls is an object of a class derived from TLocalConnection:
  the methods that the sending movie names are methods of that class, and so are
  allowDomain(domain: String): Boolean and allowInsecureDomain, which the Player asks whether a
  movie of another domain may call (an event property could not answer). send takes no
  arguments for the method and send1 one (the language has no calls with any number of
  arguments). }

interface

uses Flash;

const
  { node types }
  XML_ELEMENT_NODE = 1;
  XML_TEXT_NODE = 3;

type
  { A handler told the HTTP status code of a load's answer (0 when the Player cannot tell). }
  THTTPStatusEvent = procedure(status: Integer) of object;

  { The attributes of an element, by name: node.attributes['id']. }
  TXMLAttributes = external class(Object)
    property [] : String;
  end;

  { A node of an XML document: an element (nodeType 1) or a text (3). }
  TXMLNode = external class(XMLNode)
    { A new node of type (XML_ELEMENT_NODE with a name, XML_TEXT_NODE with a text). }
    constructor Create(nodeType: Integer; value: String);
    property nodeType: Integer;
    { an element's name (with its prefix) and its name without the prefix; nil for a text }
    property nodeName: String;
    property localName: String;
    property prefix: String;
    property namespaceURI: String;
    { a text node's text; nil for an element }
    property nodeValue: String;
    property attributes: TXMLAttributes;
    property childNodes: array of TXMLNode;
    { each nil where there is none }
    property firstChild: TXMLNode;
    property lastChild: TXMLNode;
    property nextSibling: TXMLNode;
    property previousSibling: TXMLNode;
    property parentNode: TXMLNode;
    procedure appendChild(child: TXMLNode);
    procedure insertBefore(child, before: TXMLNode);
    { takes the node out of its parent }
    procedure removeNode;
    { a copy, with copies of the children when deep }
    function cloneNode(deep: Boolean): TXMLNode;
    function hasChildNodes: Boolean;
    function getNamespaceForPrefix(prefix: String): String;
    function getPrefixForNamespace(uri: String): String;
    { the node as XML text }
    function toString: String;
  end;

  { An XML document: the root of its nodes. }
  TXML = external class(XML)
    { A document parsed from source; an empty one when it is left out. }
    constructor Create(source: String = '');
    { whether text nodes of blanks only are dropped while parsing (set before parseXML) }
    property ignoreWhite: Boolean;
    { 0 when the last parse succeeded, else a negative error code }
    property status: Integer;
    { whether load has finished }
    property loaded: Boolean;
    { the <?xml ...?> declaration and the <!DOCTYPE ...> of the source, nil when none }
    property xmlDecl: String;
    property docTypeDecl: String;
    { the MIME type sent by send and sendAndLoad }
    property contentType: String;
    { the elements that have an id attribute, by id }
    property idMap: TObject;
    property nodeType: Integer;
    property nodeName: String;
    property nodeValue: String;
    property attributes: TXMLAttributes;
    property childNodes: array of TXMLNode;
    property firstChild: TXMLNode;
    property lastChild: TXMLNode;
    property nextSibling: TXMLNode;
    property previousSibling: TXMLNode;
    property parentNode: TXMLNode;
    { replaces the document's nodes by those parsed from source }
    procedure parseXML(source: String);
    function createElement(name: String): TXMLNode;
    function createTextNode(text: String): TXMLNode;
    procedure appendChild(child: TXMLNode);
    procedure insertBefore(child, before: TXMLNode);
    function cloneNode(deep: Boolean): TXMLNode;
    function hasChildNodes: Boolean;
    procedure removeNode;
    function toString: String;
    { loads and parses the XML at url }
    function load(url: String): Boolean;
    { sends the document to url, showing the answer in the browser window target (Ruffle
      lacks it, and addRequestHeader of XML) }
    function send(url: String; target: String = ''; method: String = ''): Boolean;
    { sends the document and loads the answer into target (another TXML) }
    function sendAndLoad(url: String; target: TObject; method: String = ''): Boolean;
    procedure addRequestHeader(name, value: String);
    function getBytesLoaded: Integer;
    function getBytesTotal: Integer;
    { load has ended, parsed or not }
    property onLoad: TSuccessEvent;
    { the raw text has arrived (the Player's own handler parses it and calls onLoad) }
    property onData: TDataEvent;
    { the server's HTTP status has arrived, before onData }
    property onHTTPStatus: THTTPStatusEvent;
  end;

  { Variables sent to and loaded from a server as name=value pairs: vars['score']. }
  TLoadVars = external class(LoadVars)
    constructor Create;
    property [] : String;
    property loaded: Boolean;
    property contentType: String;
    { loads the pairs at url as members of this object }
    function load(url: String): Boolean;
    function send(url: String; target: String = ''; method: String = ''): Boolean;
    { sends the members and loads the answer into target (another TLoadVars) }
    function sendAndLoad(url: String; target: TObject; method: String = ''): Boolean;
    { adds the pairs of text such as 'a=1&b=two' as members }
    procedure decode(text: String);
    { the members as 'a=1&b=two' }
    function toString: String;
    procedure addRequestHeader(name, value: String);
    function getBytesLoaded: Integer;
    function getBytesTotal: Integer;
    property onLoad: TSuccessEvent;
    property onData: TDataEvent;
    { the server's HTTP status has arrived, before onData }
    property onHTTPStatus: THTTPStatusEvent;
  end;

  { How far a MovieClipLoader has loaded into a clip. }
  TLoadProgress = external class(Object)
    property bytesLoaded: Integer;
    property bytesTotal: Integer;
  end;

  { Loads movies and images into clips and tells a listener how it goes: its methods
    onLoadStart(target), onLoadProgress(target, loaded, total), onLoadComplete(target),
    onLoadInit(target) and onLoadError(target, errorCode) are called. }
  TMovieClipLoader = external class(MovieClipLoader)
    constructor Create;
    { loads the SWF, JPEG, PNG or GIF at url into target (a clip) }
    function loadClip(url: String; target: TMovieClip): Boolean;
    function unloadClip(target: TMovieClip): Boolean;
    function getProgress(target: TMovieClip): TLoadProgress;
    function addListener(listener: TObject): Boolean;
    function removeListener(listener: TObject): Boolean;
  end;

  { The data of a shared object, by name: store.data['best']. }
  TSharedData = external class(Object)
    property [] : String;
  end;

  { Data kept on the user's machine between visits (a local shared object). }
  TSharedObject = external class(SharedObject)
    property data: TSharedData;
    { writes the data now (it is written anyway when the movie ends); false when refused }
    function flush(minDiskSpace: Integer = 0): Boolean;
    { deletes the data, here and on the machine }
    procedure clear;
    { the size of the data in bytes }
    function getSize: Integer;
    { tells the outcome of a flush that asked the user for more space }
    property onStatus: TObjectEvent;
  end;

  { A handler that receives an XML document (undefined when it could not be parsed). }
  TXMLEvent = procedure(doc: TXML) of object;

  { A connection to a server that sends and receives XML documents (or any text), each ended
    by a zero byte. }
  TXMLSocket = external class(XMLSocket)
    constructor Create;
    { connects to port (1024 or above) of host (nil: the movie's own host); the outcome
      arrives through onConnect; false when the Player refuses at once }
    function connect(host: String; port: Integer): Boolean;
    { sends a document as its text }
    procedure send(doc: TXML);
    { sends text }
    procedure sendText(text: String) as send;
    procedure close;
    { the connection was made, or not }
    property onConnect: TSuccessEvent;
    { a document has arrived, parsed (the Player's onData parses it) }
    property onXML: TXMLEvent;
    { the raw text of a document has arrived (setting it leaves onXML uncalled) }
    property onData: TDataEvent;
    { the server closed the connection }
    property onClose: TEvent;
  end;

  { Calls between movies playing on one machine, by a connection name. }
  TLocalConnection = external class(LocalConnection)
    constructor Create;
    { receives the calls sent to name; false when another movie has it already }
    function connect(name: String): Boolean;
    { calls method of the movie connected as name; false when refused at once }
    function send(name, method: String): Boolean;
    { the same, passing argument to method }
    function send1(name, method, argument: String): Boolean as send;
    { stops receiving }
    procedure close;
    { the domain of the movie's address ('localhost' for a local file) }
    function domain: String;
    { tells the sender how its send went: info.level is 'status' or 'error' }
    property onStatus: TObjectEvent;
  end;

  { A kind of file offered by browse: description 'Images (*.jpg, *.png)', extension
    '*.jpg;*.png'. }
  TFileFilter = external class(Object)
    constructor Create;
    property description: String;
    property extension: String;
    { Mac OS file types, such as 'JPEG;PNGf' }
    property macType: String;
  end;

  { A file on the user's machine, picked in a dialog, uploaded or downloaded. Its listener's
    methods onSelect(file), onCancel(file), onOpen(file), onProgress(file, loaded, total),
    onComplete(file), onUploadCompleteData(file, data), onHTTPError(file, status),
    onIOError(file) and onSecurityError(file, text) are called. }
  TFileReference = external class(flash.net.FileReference)
    constructor Create;
    { opens the dialog to pick one file of any kind (only from a click or a key press) }
    function browse: Boolean;
    { the same for files of the given kinds }
    function browseFor(kinds: array of TFileFilter): Boolean as browse;
    { sends the picked file to url in a POST, as the field fieldName ('Filedata' when left out) }
    function upload(url: String; fieldName: String = ''): Boolean;
    { opens the dialog to save the file at url, offering fileName }
    function download(url: String; fileName: String = ''): Boolean;
    { stops an upload or a download }
    procedure cancel;
    function addListener(listener: TObject): Boolean;
    function removeListener(listener: TObject): Boolean;
    { of the picked file: its name without the folder, its size in bytes, its extension
      ('.jpg') or Mac OS type, dates (TDate of the FlashDate unit) and Mac OS creator }
    property name: String;
    property size: Double;
    property FileType: String as type;
    property creationDate: TObject;
    property modificationDate: TObject;
    property creator: String;
    { the variables, as 'a=1&b=two', sent with an upload }
    property postData: String;
  end;

  { Several files picked in one dialog. Its listener's methods onSelect(list) and
    onCancel(list) are called. }
  TFileReferenceList = external class(flash.net.FileReferenceList)
    constructor Create;
    function browse: Boolean;
    function browseFor(kinds: array of TFileFilter): Boolean as browse;
    function addListener(listener: TObject): Boolean;
    function removeListener(listener: TObject): Boolean;
    { the picked files, once onSelect is called }
    property fileList: array of TFileReference;
  end;

{ The shared object name of this movie (of the movies under localPath when given). }
function SharedObjectGetLocal(name: String): TSharedObject; external SharedObject.getLocal;
function SharedObjectGetLocalAt(name, localPath: String): TSharedObject;
  external SharedObject.getLocal;

implementation
end.
