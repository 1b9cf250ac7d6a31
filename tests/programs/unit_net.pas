program UnitNet;
{ The FlashNet unit: an XML document parsed from a string, walked, changed and written back;
  LoadVars decoding name=value pairs; a local shared object written and read again. }
uses Flash, FlashNet;

var
  doc: TXML;
  root, node, item: TXMLNode;
  vars: TLoadVars;
  store, again: TSharedObject;
  attrs: TXMLAttributes;
  data: TSharedData;
  i: Integer;

begin
  doc := TXML.Create;
  doc.ignoreWhite := true;
  doc.parseXML('<scores game="snake"> <score name="Ann" points="120"/> ' +
    '<score name="Bob" points="95"/> <note>well done</note> </scores>');
  trace('status ' + IntToStr(doc.status));
  root := doc.firstChild;
  trace(root.nodeName + ' of ' + root.attributes['game'] + ' with ' +
    IntToStr(Length(root.childNodes)) + ' children');
  node := root.firstChild;
  while node <> nil do begin
    if node.nodeType = XML_ELEMENT_NODE then
      if node.nodeName = 'score' then
        trace(node.attributes['name'] + ' ' + node.attributes['points'])
      else
        trace(node.nodeName + ': ' + node.firstChild.nodeValue);
    node := node.nextSibling;
  end;
  for i := 0 to Length(root.childNodes) - 1 do begin
    node := root.childNodes[i];
    trace(IntToStr(i) + ' ' + node.nodeName);
  end;
  item := doc.createElement('score');
  attrs := item.attributes;
  attrs['name'] := 'Cy';
  attrs['points'] := '70';
  root.appendChild(item);
  root.lastChild.previousSibling.removeNode;
  trace(root.toString);
  if doc.firstChild.hasChildNodes then trace('has children');
  node := TXMLNode.Create(XML_TEXT_NODE, 'a < b');
  trace('text node ' + node.toString);

  vars := TLoadVars.Create;
  vars.decode('name=Ann&points=120&city=New%20York');
  trace(vars['name'] + ' ' + vars['points'] + ' ' + vars['city']);
  vars['level'] := '3';
  trace('level ' + vars['level']);

  store := SharedObjectGetLocal('unitnet');
  store.clear;
  data := store.data;
  data['best'] := '250';
  data['player'] := 'Ann';
  if store.flush then trace('flushed');
  again := SharedObjectGetLocal('unitnet');
  trace('kept ' + again.data['player'] + ' ' + again.data['best']);
  if store.getSize > 0 then trace('size above 0');
  store.clear;
end.
