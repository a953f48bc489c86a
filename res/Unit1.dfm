object Form1: TForm1
  Left = 50
  Top = 50
  BorderStyle = bsNone
  Caption = 'Velumo1'
  ClientHeight = 573
  ClientWidth = 756
  Color = clBlack
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poDesigned
  AlphaBlend = True
  AlphaBlendValue = 0
  Cursor = crArrow
  Visible = True
  OnClick = FormClick
  OnCreate = FormCreate
  OnDeactivate = FormDeactivate
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnMouseMove = FormMouseMove
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 80
    Top = 80
    Width = 39
    Height = 160
    Alignment = taCenter
    Caption = ' '
    Color = clBlack
    Font.Charset = ANSI_CHARSET
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
    Visible = False
    OnClick = FormClick
    OnMouseMove = Label1MouseMove
  end
  object Timer1: TTimer
    Interval = 100
    OnTimer = Timer1Timer
  end
  object Label2: TLabel
    Left = -16
    Top = 352
    Width = 39
    Height = 160
    Alignment = taCenter
    Caption = ' '
    Color = clBlack
    Font.Charset = ANSI_CHARSET
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
    Visible = False
    OnClick = FormClick
    OnMouseMove = Label2MouseMove
  end
  object Timer2blender: TTimer
    Interval = 5
    OnTimer = Timer2blenderTimer
  end
  object Timer3blenderaus: TTimer
    Enabled = False
    Interval = 5
    OnTimer = Timer3blenderausTimer
  end
  object Label3: TLabel
    Left = 0
    Top = 224
    Width = 772
    Height = 200
    Alignment = taCenter
    AutoSize = False
    Caption = 'velumo.test'
    Color = clBlack
    Font.Charset = ANSI_CHARSET
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
    OnClick = FormClick
    OnMouseMove = Label3MouseMove
  end
  object Timer4: TTimer
    Interval = 500
    OnTimer = Timer4Timer
  end
end
