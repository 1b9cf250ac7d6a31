unit FlashNet;
{ Data: XML documents and their nodes, name=value pairs sent and loaded with LoadVars,
  movies and images loaded into clips with MovieClipLoader, and local shared objects that keep
  data on the user's machine between visits.

    doc := TXML.Create('<scores><score name="Ann" points="120"/></scores>');
    node := doc.firstChild.firstChild;
    trace(node.attributes['name']);

    store := SharedObjectGetLocal('game');
    data := store.data;                    (a TSharedData variable: an indexed property
    data['best'] := IntToStr(best);         is written through a variable)
    store.flush;

  Loads answer at once; the result arrives later through onLoad. Defaults of Player methods only mark arguments as optional (see the
  Flash unit). XML and XMLNode share their members, written out in both. }

interface

uses Flash;

const
  { node types }
  XML_ELEMENT_NODE = 1;
  XML_TEXT_NODE = 3;

type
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

{ The shared object name of this movie (of the movies under localPath when given). }
function SharedObjectGetLocal(name: String): TSharedObject; external SharedObject.getLocal;
function SharedObjectGetLocalAt(name, localPath: String): TSharedObject;
  external SharedObject.getLocal;

implementation
end.
